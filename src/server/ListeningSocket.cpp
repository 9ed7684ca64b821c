#include "server/ListeningSocket.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSslSocket>
#include <QTcpSocket>
#include <algorithm>

#include "app/ActivityLog.h"
#include "app/HttpMessage.h"
#include "server/RequestFraming.h"
#include "server/TlsFiles.h"

struct ListeningSocket::Connection {
  quint64 id = 0;
  QTcpSocket* socket = nullptr;  // deleted later, with its timer
  QTimer* timer = nullptr;       // the idle time-out while reading, the send time-out while sending
  Phase phase = Phase::Reading;
  QByteArray received;
  Reply reply;             // of the response being sent
  qint64 connectedAt = 0;  // ms since the epoch
  QElapsedTimer quietFor;  // since the last bytes arrived or were taken
  bool announced = false;  // Connected was emitted: its end is logged too
  int handedOver = 0;      // requests handed to the handler
  Tls tls = Tls::None;
};

static QString seconds(int ms) {
  return QString::number(ms / 1000.0) + (ms == 1000 ? " second" : " seconds");
}

static QString peerText(const QTcpSocket* socket) {
  const QHostAddress peer = socket->peerAddress();
  bool isV4 = false;
  const quint32 v4 = peer.toIPv4Address(&isV4);
  return isV4 ? QHostAddress(v4).toString() : peer.toString();
}

bool ListeningSocket::Exchange::open() const { return owner_ && owner_->find(connection_); }

void ListeningSocket::Exchange::respond(const QByteArray& bytes, Reply how) const {
  if (owner_) owner_->respond(connection_, bytes, std::move(how));
}

void ListeningSocket::Exchange::write(const QByteArray& bytes) const {
  if (owner_) owner_->writeMore(connection_, bytes);
}

void ListeningSocket::Exchange::close() const {
  if (owner_) owner_->endStream(connection_);
}

void ListeningSocket::Exchange::abort() const {
  if (!owner_) return;
  if (Connection* c = owner_->find(connection_)) owner_->drop(c, {});
}

ListeningSocket::ListeningSocket(QObject* parent) : QObject(parent) {
  connect(&server_, &QTcpServer::newConnection, this, &ListeningSocket::accept);
}

ListeningSocket::~ListeningSocket() { abortAll(); }

ListeningSocket::Connection* ListeningSocket::find(quint64 id) const {
  for (const auto& c : connections_)
    if (c->id == id) return c.get();
  return nullptr;
}

void ListeningSocket::Server::incomingConnection(qintptr descriptor) {
  if (!tls) {
    QTcpServer::incomingConnection(descriptor);
    return;
  }
  auto* socket = new QSslSocket(this);
  if (!socket->setSocketDescriptor(descriptor)) {
    delete socket;
    return;
  }
  addPendingConnection(socket);
}

QByteArray ListeningSocket::plainRequestRefusal() {
  http::Response refusal;
  refusal.status = "400 Bad Request";
  refusal.body = "This port speaks HTTPS only: use an address that begins with https://\n";
  refusal.headers = {"Content-Type: text/plain; charset=utf-8",
                     "Content-Length: " + QByteArray::number(refusal.body.size()), "Connection: close"};
  return http::serialize(refusal);
}

void ListeningSocket::Listen() {
  if (server_.isListening()) server_.close();
  server_.tls = !CertificateFile.isEmpty() || !KeyFile.isEmpty();
  if (server_.tls) {
    // Never plain HTTP in place of HTTPS that was asked for.
    auto loaded = tls::loadServerFiles(CertificateFile, KeyFile);
    if (const QString* error = std::get_if<QString>(&loaded)) {
      lastErrorCode_ = kTlsFilesUnusable;
      lastErrorString_ = *error;
      return;
    }
    tlsConfiguration_ = std::get<QSslConfiguration>(std::move(loaded));
  }
  QHostAddress address;
  if (!address.setAddress(Address)) address = QHostAddress::Any;
  if (server_.listen(address, Port)) {
    lastErrorCode_ = 0;
    lastErrorString_.clear();
  } else {
    lastErrorCode_ = int(server_.serverError());
    lastErrorString_ = server_.errorString();
  }
}

void ListeningSocket::Close() {
  server_.close();
  abortAll();
  lastErrorCode_ = 0;
  lastErrorString_.clear();
}

void ListeningSocket::abortAll() {
  for (const auto& c : connections_) {
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
  }
  connections_.clear();
}

void ListeningSocket::accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    if (socket->state() != QAbstractSocket::ConnectedState) {
      socket->deleteLater();  // gave up while waiting in the queue
      continue;
    }
    if (int(connections_.size()) >= kMaxConnections) makeRoom();
    if (int(connections_.size()) >= kMaxConnections) {
      Status("Connection limit of " + QString::number(kMaxConnections) +
             " reached; connection from " + peerText(socket) + " refused");
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto owned = std::make_unique<Connection>();
    Connection* c = owned.get();
    c->id = ++lastId_;
    c->socket = socket;
    // A response may be written in more than one piece; the client should not wait for
    // its acknowledgement of one before the next is sent.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    c->connectedAt = QDateTime::currentMSecsSinceEpoch();
    c->quietFor.start();
    c->timer = new QTimer(socket);
    c->timer->setSingleShot(true);
    connections_.push_back(std::move(owned));
    connect(c->timer, &QTimer::timeout, this, [this, c] {
      if (c->phase == Phase::Reading && c->handedOver > 0 && c->received.isEmpty())
        drop(c, {});  // a kept connection the client no longer uses: nothing to report
      else if (c->phase == Phase::Reading)
        drop(c, "No complete request within " + seconds(idleTimeoutMs_) + "; connection dropped");
      else
        drop(c, "Response not taken within " + seconds(sendTimeoutMs_) + "; connection dropped");
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, c] { onReadyRead(c); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, c](qint64 n) { onBytesWritten(c, n); });
    connect(socket, &QTcpSocket::disconnected, this, [this, c] { onDisconnected(c); });
    if (auto* ssl = qobject_cast<QSslSocket*>(socket)) {
      c->tls = Tls::FirstBytes;
      ssl->setSslConfiguration(tlsConfiguration_);
      // Encrypted bytes leaving for the client are progress too: the response is not
      // taken until they are.
      connect(ssl, &QSslSocket::encryptedBytesWritten, this, [this, c] { onBytesWritten(c, 0); });
      connect(ssl, &QSslSocket::encrypted, this, [this, c] {
        c->tls = Tls::Encrypted;
        if (c->socket->bytesAvailable() > 0) onReadyRead(c);
      });
      // A failed handshake (a browser that does not trust the certificate says so) ends
      // the connection; the client is told by its own browser.
      connect(ssl, &QSslSocket::errorOccurred, this, [this, c] {
        if (c->tls != Tls::Handshake) return;
        c->tls = Tls::None;
        drop(c, {});
      });
    }
    // The idle time-out covers a handshake that stalls as well as a request.
    c->timer->start(idleTimeoutMs_);
    if (!quietTest_) announce(c);
    // A client sends its request right after connecting, so it is usually here already:
    // read it in this turn of the loop instead of the next one, which may first run a
    // slice of background work (the search-results builder) or the window's catch-up.
    if (socket->bytesAvailable() > 0)
      onReadyRead(c);
    else
      socket->waitForReadyRead(0);  // a non-blocking look; emits readyRead when there is data
  }
}

// At the limit, the connection that has been quiet the longest goes: one still sending
// its request, or one whose client does not take its response. Those waiting for their
// answer are waiting for us, not idling.
void ListeningSocket::makeRoom() {
  Connection* idlest = nullptr;
  for (const auto& c : connections_) {
    const bool idles = c->phase == Phase::Reading || c->phase == Phase::Sending || c->phase == Phase::Streaming;
    if (idles && (!idlest || c->quietFor.elapsed() > idlest->quietFor.elapsed())) idlest = c.get();
  }
  if (idlest)
    drop(idlest, "Connection limit of " + QString::number(kMaxConnections) +
                     " reached; dropped the connection idle longest, from " + peerText(idlest->socket));
}

void ListeningSocket::onReadyRead(Connection* c) {
  if (c->tls == Tls::FirstBytes) {
    startTls(c);
    return;
  }
  if (c->tls == Tls::Handshake) return;  // the socket reads its handshake itself
  if (c->phase != Phase::Reading) {
    c->socket->readAll();  // bytes after the request are not ours to read
    return;
  }
  c->received += c->socket->readAll();
  c->quietFor.start();
  readRequest(c);
}

void ListeningSocket::startTls(Connection* c) {
  auto* ssl = static_cast<QSslSocket*>(c->socket);
  char first = 0;
  // Looked at, not read: the handshake reads the same bytes.
  if (ssl->peek(&first, 1) < 1) return;
  if (tls::startsHandshake(first)) {
    c->tls = Tls::Handshake;
    ssl->startServerEncryption();
    return;
  }
  c->tls = Tls::None;
  Status("Plain HTTP request from " + peerText(c->socket) + " refused: this port speaks HTTPS only");
  // What was sent is read first: closing with unread bytes would reset the connection
  // and lose the refusal.
  c->socket->readAll();
  c->phase = Phase::Closing;
  c->socket->write(plainRequestRefusal());
  c->socket->disconnectFromHost();
  c->timer->start(sendTimeoutMs_);
}

qint64 ListeningSocket::unsent(const Connection* c) {
  const auto* ssl = c->tls == Tls::Encrypted ? static_cast<const QSslSocket*>(c->socket) : nullptr;
  return c->socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0);
}

void ListeningSocket::readRequest(Connection* c) {
  if (c->received.isEmpty()) return;
  const framing::Result frame = framing::parse(c->received);
  if (frame.status == framing::Status::TooLarge) {
    drop(c, "Request larger than 64 KiB; connection dropped");
    return;
  }
  if (frame.status == framing::Status::Incomplete) {
    c->timer->start(idleTimeoutMs_);
    return;
  }
  c->timer->stop();
  c->phase = Phase::Handling;
  Exchange exchange;
  exchange.owner_ = this;
  exchange.connection_ = c->id;
  exchange.request_ = c->received.left(frame.size);
  exchange.remoteAddress_ = peerText(c->socket);
  exchange.secure_ = c->tls == Tls::Encrypted;
  // What follows belongs to the next request (a connection kept open).
  c->received.remove(0, frame.size);
  if (!c->announced && !(quietTest_ && quietTest_(exchange.request_))) announce(c);
  ++c->handedOver;
  if (handler_)
    handler_(exchange);
  else
    exchange.abort();
}

void ListeningSocket::announce(Connection* c) {
  if (c->announced) return;
  c->announced = true;
  eventConnectedAt_ = c->connectedAt;
  emit Connected();
}

void ListeningSocket::respond(quint64 id, const QByteArray& bytes, Reply how) {
  Connection* c = find(id);
  if (!c || c->phase != Phase::Handling) return;
  c->reply = std::move(how);
  c->phase = c->reply.after == Reply::After::Stream ? Phase::Streaming : Phase::Sending;
  c->quietFor.start();
  if (!bytes.isEmpty()) c->socket->write(bytes);
  // Send at once rather than when the loop next polls the socket, after whatever other
  // work is queued (timers, the window's catch-up): the client is waiting for these
  // bytes. A send that completes here runs its completion here too.
  c->socket->flush();  // may find the connection gone, and forget it
  if (!(c = find(id))) return;
  if (unsent(c) > 0)
    c->timer->start(sendTimeoutMs_);
  else if (c->phase == Phase::Sending)
    onBytesWritten(c, 0);  // nothing left to wait for
}

void ListeningSocket::writeMore(quint64 id, const QByteArray& bytes) {
  Connection* c = find(id);
  if (!c || c->phase != Phase::Streaming || bytes.isEmpty()) return;
  if (c->socket->bytesToWrite() == 0) c->quietFor.start();
  c->socket->write(bytes);
  c->socket->flush();
  if ((c = find(id)) && unsent(c) > 0 && !c->timer->isActive()) c->timer->start(sendTimeoutMs_);
}

void ListeningSocket::endStream(quint64 id) {
  Connection* c = find(id);
  if (!c || c->phase != Phase::Streaming) return;
  c->phase = Phase::Sending;
  c->reply.after = Reply::After::Close;
  if (unsent(c) == 0) onBytesWritten(c, 0);
}

void ListeningSocket::onBytesWritten(Connection* c, qint64 bytes) {
  if (c->phase != Phase::Sending && c->phase != Phase::Streaming) return;
  const qint64 left = c->socket->bytesToWrite();
  c->quietFor.start();
  if (bytes > 0 && !c->reply.quiet) emit SendProgress(bytes, left);
  if (unsent(c) > 0) {
    c->timer->start(sendTimeoutMs_);  // it is still taking its response
    return;
  }
  c->timer->stop();
  if (c->phase == Phase::Streaming) return;
  const quint64 id = c->id;
  const Reply reply = std::move(c->reply);
  c->reply = {};
  emit SendComplete(false);
  if (reply.sent) reply.sent();
  if (!(c = find(id))) return;
  if (reply.after == Reply::After::KeepOpen) {
    c->phase = Phase::Reading;
    c->timer->start(idleTimeoutMs_);
    readRequest(c);
  } else {
    c->phase = Phase::Closing;
    c->socket->disconnectFromHost();
  }
}

void ListeningSocket::onDisconnected(Connection* c) {
  const auto owned = std::find_if(connections_.begin(), connections_.end(),
                                  [c](const auto& p) { return p.get() == c; });
  if (owned == connections_.end()) return;
  const std::unique_ptr<Connection> gone = std::move(*owned);
  connections_.erase(owned);
  c->timer->stop();
  c->socket->disconnect(this);
  c->socket->deleteLater();
  if (!c->announced) return;
  eventConnectedAt_ = c->connectedAt;
  emit Error(kConnectionLost);
}

void ListeningSocket::drop(Connection* c, const QString& reason) {
  if (!c) return;
  // One that goes before its first request is told as a client that came and went,
  // unless what it sent so far is of the quiet kind.
  if (!c->announced && c->handedOver == 0 && !(quietTest_ && quietTest_(c->received))) announce(c);
  if (!reason.isEmpty()) Status(reason);
  c->socket->abort();  // emits disconnected, which logs the session and forgets c
  // A socket that was no longer connected emits nothing: finish it here. onDisconnected
  // ignores a connection it has already forgotten, so c is only compared, not read.
  onDisconnected(c);
}
