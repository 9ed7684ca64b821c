/*
 * Helpers for the listener's HTTPS. makeTestCertificates runs the dev-cert script into the
 * temporary folder of the certificate set and records any failure in its error field. tlsExchange
 * talks to a local server over TLS and trusts only the given authority file.
 */
#include "support/TlsSupport.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>

#include "support/TestSupport.h"

namespace qvtest {

void makeTestCertificates(TestCertificates& into) {
  if (!into.dir.isValid()) {
    into.error = "no temporary folder";
    return;
  }
  QProcess tool;
  // Merging the channels lets the error text carry both the script's normal output and its error
  // output.
  tool.setProcessChannelMode(QProcess::MergedChannels);
  tool.start(QStringLiteral(QV_SOURCE_DIR "/tools/dev-cert.sh"), {into.dir.path()});
  if (!tool.waitForFinished(60'000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
    into.error = "tools/dev-cert.sh failed: " + QString::fromLocal8Bit(tool.readAll());
}

QByteArray tlsExchange(quint16 port, const QByteArray& request, const QString& authorityFile, int timeoutMs) {
  QSslSocket sock;
  QSslConfiguration configuration = sock.sslConfiguration();
  // Setting the CA list replaces the default one, so only this authority is trusted.
  configuration.setCaCertificates(QSslCertificate::fromPath(authorityFile));
  configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
  sock.setSslConfiguration(configuration);
  QByteArray received;
  bool closed = false;
  QObject::connect(&sock, &QSslSocket::readyRead, [&] { received += sock.readAll(); });
  QObject::connect(&sock, &QSslSocket::disconnected, [&] { closed = true; });
  QObject::connect(&sock, &QSslSocket::errorOccurred, [&] { closed = true; });
  sock.connectToHostEncrypted(QStringLiteral("127.0.0.1"), port);
  // The request goes out only after the handshake. A failed handshake returns an empty result, not
  // partial data.
  waitUntil([&] { return sock.isEncrypted() || closed; }, timeoutMs);
  if (!sock.isEncrypted()) return {};
  sock.write(request);
  waitUntil([&] { return closed || keptResponseComplete(received); }, timeoutMs);
  received += sock.readAll();
  return received;
}

}  // namespace qvtest
