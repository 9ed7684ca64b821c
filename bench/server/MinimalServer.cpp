// The yardstick for the web remote's rate: the least a Qt 6 server can do per request.
// It answers every complete request head with the same 4 KB page and closes. Given a
// folder, it answers a request for /NAME (query ignored) with the bytes of the file NAME
// there instead, headers included, as recorded from a real server: the same page and
// pictures served with no work at all, for the browser's page load. With --tls it is a
// QSslServer with the given PEM certificate and key: the yardstick for HTTPS, where each
// connection costs a handshake.
//
//   bench_minimal_server <port> [folder of recorded responses] [--tls CERTIFICATE KEY]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>
#include <memory>

namespace {

// Every file of the folder by its name, read once at start.
QHash<QByteArray, QByteArray> recordedResponses(const QString& folder) {
  QHash<QByteArray, QByteArray> responses;
  if (folder.isEmpty()) return responses;
  for (const QString& name : QDir(folder).entryList(QDir::Files)) {
    QFile file(folder + "/" + name);
    if (file.open(QIODevice::ReadOnly)) responses.insert("/" + name.toUtf8(), file.readAll());
  }
  return responses;
}

// "/NAME" of "GET /NAME?query HTTP/1.1".
QByteArray requestedPath(const QByteArray& head) {
  const qsizetype start = head.indexOf(' ') + 1;
  qsizetype end = head.indexOf(' ', start);
  const qsizetype query = head.indexOf('?', start);
  if (query >= 0 && query < end) end = query;
  return head.mid(start, end - start);
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A QSslServer for the certificate and key files, or nothing when they cannot be used.
std::unique_ptr<QTcpServer> tlsServer(const QString& certificate, const QString& keyFile) {
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setLocalCertificateChain(QSslCertificate::fromPath(certificate));
  QSslKey key;
  for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
    if (key.isNull()) key = QSslKey(fileBytes(keyFile), algorithm, QSsl::Pem);
  }
  if (configuration.localCertificateChain().isEmpty() || key.isNull()) return nullptr;
  configuration.setPrivateKey(key);
  configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
  auto server = std::make_unique<QSslServer>();
  server->setSslConfiguration(configuration);
  return server;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const qsizetype tlsAt = args.indexOf(QStringLiteral("--tls"));
  QStringList tls;
  if (tlsAt >= 0) {
    tls = args.mid(tlsAt + 1, 2);
    args = args.mid(0, tlsAt);
  }
  const quint16 port = args.size() > 0 ? quint16(args[0].toUShort()) : 8090;
  const QHash<QByteArray, QByteArray> recorded = recordedResponses(args.size() > 1 ? args[1] : QString());
  const QByteArray body(4096, 'x');
  const QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body;
  std::unique_ptr<QTcpServer> listener = tlsAt < 0 ? std::make_unique<QTcpServer>() : nullptr;
  if (tlsAt >= 0 && (tls.size() < 2 || !(listener = tlsServer(tls[0], tls[1])))) {
    std::fprintf(stderr, "--tls needs a usable PEM certificate file and key file\n");
    return 1;
  }
  QTcpServer& server = *listener;
  const auto accept = [&] {
    while (QTcpSocket* client = server.nextPendingConnection()) {
      QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
      const auto answer = [client, &response, &recorded] {
        if (!client->peek(64 * 1024).contains("\r\n\r\n")) return;
        const QByteArray head = client->readAll();
        client->write(recorded.isEmpty() ? response : recorded.value(requestedPath(head), response));
        client->disconnectFromHost();
      };
      QObject::connect(client, &QTcpSocket::readyRead, client, answer);
      // A request that came with the end of the handshake is here already.
      if (client->bytesAvailable() > 0) answer();
    }
  };
  // A TLS connection is pending once its handshake is done.
  if (tlsAt >= 0)
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, accept);
  else
    QObject::connect(&server, &QTcpServer::newConnection, accept);
  if (!server.listen(QHostAddress::LocalHost, port)) {
    std::fprintf(stderr, "cannot listen on %u\n", port);
    return 1;
  }
  return app.exec();
}
