#pragma once
// The web server's socket: listens on one address and port and reads every open
// connection as its bytes arrive, each with its own buffer, size limit and idle
// time-out, so idle or slow clients hold up no one. Complete requests are handed to the
// request handler one at a time, in the order they became complete; the handler writes
// the whole response, and once it has been sent the owner drops that connection and
// the next complete request is served.
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

class ListeningSocket : public QObject {
  Q_OBJECT
 public:
  // A client that sends nothing for this long, or does not take its response within
  // it, is dropped.
  static constexpr int kIdleTimeoutMs = 10'000;
  static constexpr int kSendTimeoutMs = 10'000;
  // Open connections at most; past that, the one idle the longest is dropped.
  static constexpr int kMaxConnections = 64;
  // The socket layer's code for a connection that was closed or dropped.
  static constexpr int kConnectionLost = 102;

  // Writes the whole response; returns false when it failed and the connection should
  // be dropped without waiting for a send to complete.
  using Handler = std::function<bool(const QByteArray& request)>;

  explicit ListeningSocket(QObject* parent = nullptr);
  ~ListeningSocket() override;

  QString Address;
  quint16 Port = 0;

  // Starts listening on Address:Port; a listening socket closes first and listens again.
  void Listen();
  // Stops listening and drops every connection.
  void Close();
  // Drops the connection being served.
  void Disconnect();
  // Serves the next complete request, once the one being served is done.
  void Rearm();
  // 0 when the last Listen or Close succeeded, else the socket layer's error code.
  int LastErrorCode() const { return lastErrorCode_; }
  QString LastErrorString() const { return lastErrorString_; }
  bool isListening() const { return server_.isListening(); }
  bool isServing() const { return serving_ != nullptr; }
  int openConnections() const { return int(connections_.size()); }

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  // Tests shorten the waits; the defaults are the constants above.
  void setTimeouts(int idleMs, int sendMs) {
    idleTimeoutMs_ = idleMs;
    sendTimeoutMs_ = sendMs;
  }
  // For the handler, during a request: the connection being served.
  void Write(const QByteArray& bytes);
  QString RemoteAddress() const;
  // When the connection that the last Connected or Error signal was about connected; in
  // UTC, which needs no time zone lookup (only the session's length is taken from it).
  QDateTime connectedAt() const { return QDateTime::fromMSecsSinceEpoch(eventConnectedAt_, Qt::UTC); }

 signals:
  void Connected();
  void SendProgress(qint64 bytesSent, qint64 bytesLeft);
  void SendComplete(bool userAborted);
  void Error(int code);

 private:
  struct Connection;

  void accept();
  void makeRoom();
  void onReadyRead(Connection* c);
  void onBytesWritten(qint64 bytes);
  void onDisconnected(Connection* c);
  void scheduleNext();
  void serveNext();
  void drop(Connection* c, const QString& reason);
  void abortAll();

  QTcpServer server_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::deque<Connection*> complete_;  // waiting to be served, oldest first
  Connection* serving_ = nullptr;
  bool nextScheduled_ = false;
  QTimer sendTimer_;
  qint64 eventConnectedAt_ = 0;  // ms since the epoch
  Handler handler_;
  int idleTimeoutMs_ = kIdleTimeoutMs;
  int sendTimeoutMs_ = kSendTimeoutMs;
  int lastErrorCode_ = 0;
  QString lastErrorString_;
};
