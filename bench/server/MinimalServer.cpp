// The yardstick for the web remote's rate: the least a Qt 6 server can do per request.
// It answers every complete request head with the same 4 KB page and closes.
//
//   bench_minimal_server <port>
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const quint16 port = argc > 1 ? quint16(QByteArray(argv[1]).toUShort()) : 8090;
  const QByteArray body(4096, 'x');
  const QByteArray response = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\n\r\n" + body;
  QTcpServer server;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* client = server.nextPendingConnection()) {
      QObject::connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
      QObject::connect(client, &QTcpSocket::readyRead, client, [client, &response] {
        if (!client->peek(64 * 1024).contains("\r\n\r\n")) return;
        client->readAll();
        client->write(response);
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
