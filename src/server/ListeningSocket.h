#pragma once
// The web server's socket: listens on one address and port and reads every open
// connection as its bytes arrive, each with its own buffer, size limit and idle
// time-out. A complete request is handed to the request handler at once, whatever the
// other connections are doing; the handler answers it now or later (when the player has
// replied), and each connection writes its response as its client takes it. So a slow
// client, or a request waiting for the player, holds up no one else. With a certificate
// and a key it speaks TLS only: each connection's handshake runs as its bytes arrive, a
// plain-text request on the port gets a short refusal, and files that cannot be used
// keep it from listening at all.
#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class QTcpSocket;

// How a response goes out and what becomes of its connection afterwards.
struct ResponseOptions {
  enum class After { Close, KeepOpen, Stream };
  // Close: the connection is closed once the client has taken the response (the pages'
  // one request a connection). KeepOpen: the next request is read from it. Stream: it
  // stays open for more writes until closed.
  After after = After::Close;
  // No send-progress lines (pictures).
  bool quiet = false;
  // Runs once the whole response has been taken.
  std::function<void()> sent;
};

class ListeningSocket : public QObject {
  Q_OBJECT
 public:
  // A client that sends nothing for this long, or takes none of its response for this
  // long, is dropped.
  static constexpr int kIdleTimeoutMs = 10'000;
  static constexpr int kSendTimeoutMs = 10'000;
  // Open connections at most; past that, the one idle the longest is dropped.
  static constexpr int kMaxConnections = 64;
  // The socket layer's code for a connection that was closed or dropped.
  static constexpr int kConnectionLost = 102;
  // LastErrorCode when the certificate or key file cannot be used (the socket layer's
  // code for unusable TLS data); LastErrorString says which file and why.
  static constexpr int kTlsFilesUnusable = int(QAbstractSocket::SslInvalidUserDataError);
  // What a plain-text request on the TLS port gets before its connection is closed.
  static QByteArray plainRequestRefusal();

  using Reply = ResponseOptions;

  // One complete request and the way to answer it; copies refer to the same connection,
  // and answering a connection that has gone meanwhile does nothing.
  class Exchange {
   public:
    const QByteArray& request() const { return request_; }
    const QString& remoteAddress() const { return remoteAddress_; }
    // It came over TLS.
    bool secure() const { return secure_; }
    // Whether the client is still connected.
    bool open() const;
    // Writes the whole response (head and body).
    void respond(const QByteArray& bytes, Reply how = {}) const;
    // More bytes of a streamed response.
    void write(const QByteArray& bytes) const;
    // Ends a streamed response: the connection closes once its bytes are taken.
    void close() const;
    // Drops the connection without a response (the handler's catch-all).
    void abort() const;

   private:
    friend class ListeningSocket;
    QPointer<ListeningSocket> owner_;
    quint64 connection_ = 0;
    QByteArray request_;
    QString remoteAddress_;
    bool secure_ = false;
  };

  using Handler = std::function<void(const Exchange&)>;
  // Whether a complete request (head and body) is of the quiet kind, the API's: a
  // connection that carries only such requests writes no connection lines ("Client
  // connected", the session's length, the end of a kept connection that idled out).
  using QuietTest = std::function<bool(const QByteArray& request)>;

  explicit ListeningSocket(QObject* parent = nullptr);
  ~ListeningSocket() override;

  QString Address;
  quint16 Port = 0;
  // PEM files; when either is set, Listen speaks TLS only, or does not listen.
  QString CertificateFile;
  QString KeyFile;

  // Starts listening on Address:Port; a listening socket closes first and listens again.
  void Listen();
  // Stops listening and drops every connection.
  void Close();
  // 0 when the last Listen or Close succeeded, else the socket layer's error code.
  int LastErrorCode() const { return lastErrorCode_; }
  QString LastErrorString() const { return lastErrorString_; }
  bool isListening() const { return server_.isListening(); }
  // Whether it listens with TLS, and the certificate it shows its clients then.
  bool speaksTls() const { return server_.isListening() && server_.tls; }
  QSslCertificate certificate() const { return tlsConfiguration_.localCertificate(); }
  int openConnections() const { return int(connections_.size()); }

  void setHandler(Handler handler) { handler_ = std::move(handler); }
  // Without a quiet test every connection is announced as it is accepted; with one, as
  // its first request that is not quiet is handed over (or as it is dropped before).
  void setQuietTest(QuietTest test) { quietTest_ = std::move(test); }
  // Tests shorten the waits; the defaults are the constants above.
  void setTimeouts(int idleMs, int sendMs) {
    idleTimeoutMs_ = idleMs;
    sendTimeoutMs_ = sendMs;
  }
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
  enum class Phase { Reading, Handling, Sending, Streaming, Closing };
  // Of a connection to the TLS listener: its first bytes are awaited, then its
  // handshake, then it is read as any other.
  enum class Tls { None, FirstBytes, Handshake, Encrypted };

  // Hands each accepted descriptor to a TLS socket while the listener speaks TLS.
  class Server : public QTcpServer {
   public:
    bool tls = false;
   protected:
    void incomingConnection(qintptr descriptor) override;
  };

  Connection* find(quint64 id) const;
  void accept();
  void makeRoom();
  void onReadyRead(Connection* c);
  void onBytesWritten(Connection* c, qint64 bytes);
  void onDisconnected(Connection* c);
  void readRequest(Connection* c);
  // The first bytes of a connection to the TLS listener: a handshake or a refusal.
  void startTls(Connection* c);
  // Bytes of the response not yet taken by the client, encrypted ones included.
  static qint64 unsent(const Connection* c);
  // Emits Connected for the connection, once.
  void announce(Connection* c);
  void respond(quint64 id, const QByteArray& bytes, Reply how);
  void writeMore(quint64 id, const QByteArray& bytes);
  void endStream(quint64 id);
  void drop(Connection* c, const QString& reason);
  void abortAll();

  Server server_;
  QSslConfiguration tlsConfiguration_;
  std::vector<std::unique_ptr<Connection>> connections_;
  quint64 lastId_ = 0;
  qint64 eventConnectedAt_ = 0;  // ms since the epoch
  Handler handler_;
  QuietTest quietTest_;
  int idleTimeoutMs_ = kIdleTimeoutMs;
  int sendTimeoutMs_ = kSendTimeoutMs;
  int lastErrorCode_ = 0;
  QString lastErrorString_;
};
