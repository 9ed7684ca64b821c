// The yardstick for the web remote's rate: the least a Qt 6 server can do per request.
// It answers every complete request head with the same 4 KB page and closes. Given a
// folder, it answers a request for /NAME (query ignored) with the bytes of the file NAME
// there instead, headers included, as recorded from a real server: the same page and
// pictures served with no work at all, for the browser's page load.
//
//   bench_minimal_server <port> [folder of recorded responses]
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const quint16 port = argc > 1 ? quint16(QByteArray(argv[1]).toUShort()) : 8090;
  const QHash<QByteArray, QByteArray> recorded = recordedResponses(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
  const QByteArray body(4096, 'x');
  const QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body;
  QTcpServer server;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* client = server.nextPendingConnection()) {
      QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
      QObject::connect(client, &QTcpSocket::readyRead, client, [client, &response, &recorded] {
        if (!client->peek(64 * 1024).contains("\r\n\r\n")) return;
        const QByteArray head = client->readAll();
        client->write(recorded.isEmpty() ? response : recorded.value(requestedPath(head), response));
        client->disconnectFromHost();
      });
    }
  });
  if (!server.listen(QHostAddress::LocalHost, port)) {
    std::fprintf(stderr, "cannot listen on %u\n", port);
    return 1;
  }
  return app.exec();
}
