#pragma once
// The listener's HTTPS in tests: a test certificate authority and a server certificate
// made by tools/dev-cert.sh in a temporary folder, and a client that trusts that
// authority alone.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include "app/ModMain.h"

namespace qvtest {

struct TestCertificates {
  QTemporaryDir dir;
  QString error;  // empty when the files were made
  QString authority() const { return dir.filePath("ca.crt"); }
  QString certificate() const { return dir.filePath("server.crt"); }
  QString key() const { return dir.filePath("server.key"); }
  // The authority's own key: a real PEM key that does not belong to the certificate.
  QString otherKey() const { return dir.filePath("ca.key"); }
};

// Runs tools/dev-cert.sh into a new temporary folder.
void makeTestCertificates(TestCertificates& into);

// Makes them, and sets the listener's certificate and key files to them: it serves HTTPS
// from its next start.
inline void serveWithTestCertificates(TestCertificates& into) {
  makeTestCertificates(into);
  modMain.certificateFile = into.certificate();
  modMain.keyFile = into.key();
}

// Like exchange(), over TLS to 127.0.0.1:port, checking the server's certificate against
// the authority file and the name 127.0.0.1. Empty when the handshake fails.
QByteArray tlsExchange(quint16 port, const QByteArray& request, const QString& authorityFile, int timeoutMs = 10000);

}  // namespace qvtest
