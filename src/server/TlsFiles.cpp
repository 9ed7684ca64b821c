#include "server/TlsFiles.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <memory>

namespace tls {

namespace {

// An encrypted key is refused rather than asked for a passphrase on the terminal.
int noPassphrase(char*, int, int, void*) { return 0; }

struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};
struct X509Free {
  void operator()(X509* x) const { X509_free(x); }
};
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};

std::unique_ptr<BIO, BioFree> memoryOf(const QByteArray& bytes) {
  return std::unique_ptr<BIO, BioFree>(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

// Qt reads the files for the sockets; the key's match with the certificate is a question
// only the TLS library answers before a handshake.
bool keyMatches(const QByteArray& certificatePem, const QByteArray& keyPem) {
  const auto certificateBio = memoryOf(certificatePem);
  const auto keyBio = memoryOf(keyPem);
  const std::unique_ptr<X509, X509Free> certificate(PEM_read_bio_X509(certificateBio.get(), nullptr, noPassphrase, nullptr));
  const std::unique_ptr<EVP_PKEY, KeyFree> key(PEM_read_bio_PrivateKey(keyBio.get(), nullptr, noPassphrase, nullptr));
  return certificate && key && X509_check_private_key(certificate.get(), key.get()) == 1;
}

QString quoted(const QString& path) { return "\"" + path + "\""; }

// The file's bytes, or why they cannot be read.
std::variant<QByteArray, QString> readFile(const QString& what, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return what + " " + quoted(path) + " cannot be read: " + file.errorString();
  return file.readAll();
}

QSslKey privateKeyOf(const QByteArray& pem) {
  for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
    const QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
    if (!key.isNull()) return key;
  }
  return {};
}

}  // namespace

std::variant<QSslConfiguration, QString> loadServerFiles(const QString& certificateFile, const QString& keyFile) {
  if (certificateFile.isEmpty() || keyFile.isEmpty())
    return QStringLiteral("HTTPS needs both a certificate file and a key file; ") +
           (certificateFile.isEmpty() ? "the certificate file" : "the key file") + " is not set";
  if (!QSslSocket::supportsSsl()) return QStringLiteral("HTTPS is not available: no TLS library was found");
  const auto certificateBytes = readFile(QStringLiteral("Certificate file"), certificateFile);
  if (const QString* error = std::get_if<QString>(&certificateBytes)) return *error;
  const auto keyBytes = readFile(QStringLiteral("Key file"), keyFile);
  if (const QString* error = std::get_if<QString>(&keyBytes)) return *error;
  const QByteArray& certificatePem = std::get<QByteArray>(certificateBytes);
  const QByteArray& keyPem = std::get<QByteArray>(keyBytes);

  // The server's certificate first, then any intermediate ones the clients need.
  const QList<QSslCertificate> chain = QSslCertificate::fromData(certificatePem, QSsl::Pem);
  if (chain.isEmpty() || chain.first().isNull())
    return "Certificate file " + quoted(certificateFile) + " holds no PEM certificate";
  const QSslKey key = privateKeyOf(keyPem);
  if (key.isNull())
    return "Key file " + quoted(keyFile) + " holds no PEM private key (or one protected by a passphrase)";
  if (!keyMatches(certificatePem, keyPem))
    return "Key file " + quoted(keyFile) + " does not belong to the certificate in " + quoted(certificateFile);

  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setLocalCertificateChain(chain);
  configuration.setPrivateKey(key);
  // Browsers bring no certificate of their own; the password gate is the check.
  configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
  return configuration;
}

bool startsHandshake(char firstByte) { return firstByte == 0x16; }

}  // namespace tls
