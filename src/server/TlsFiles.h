#pragma once
// The listener's own HTTPS: the certificate file and the key file (PEM) of the settings,
// read and checked before the listener starts, so that a file that cannot be used
// stops the listener with a reason instead of failing each browser's handshake.
#include <QSslConfiguration>
#include <QString>
#include <variant>

namespace tls {

// The server's TLS configuration from the files, or why they cannot be used (a sentence
// naming the file).
std::variant<QSslConfiguration, QString> loadServerFiles(const QString& certificateFile, const QString& keyFile);

// Whether the first byte a client sent starts a TLS handshake (a handshake record)
// rather than a plain-text request line.
bool startsHandshake(char firstByte);

}  // namespace tls
