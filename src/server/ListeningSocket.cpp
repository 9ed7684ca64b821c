#include "server/ListeningSocket.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <algorithm>

#include "app/ActivityLog.h"
#include "server/RequestFraming.h"

struct ListeningSocket::Connection {
  QTcpSocket* socket = nullptr;  // deleted later, with its idle timer
  QTimer* idleTimer = nullptr;
  QByteArray received;
  QByteArray request;     // set once complete
  bool complete = false;  // no more bytes are read after the request
  qint64 connectedAt = 0;  // ms since the epoch
  QElapsedTimer quietFor;  // since the last bytes arrived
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

ListeningSocket::ListeningSocket(QObject* parent) : QObject(parent) {
  sendTimer_.setSingleShot(true);
  connect(&server_, &QTcpServer::newConnection, this, &ListeningSocket::accept);
  connect(&sendTimer_, &QTimer::timeout, this, [this] {
    drop(serving_, "Response not taken within " + seconds(sendTimeoutMs_) + "; connection dropped");
  });
}

ListeningSocket::~ListeningSocket() { abortAll(); }

void ListeningSocket::Listen() {
  if (server_.isListening()) server_.close();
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
  sendTimer_.stop();
  complete_.clear();
  serving_ = nullptr;
  for (const auto& c : connections_) {
    c->socket->disconnect(this);
    c->socket->abort();
    c->socket->deleteLater();
  }
  connections_.clear();
}

void ListeningSocket::Disconnect() {
  if (serving_) serving_->socket->disconnectFromHost();
}

void ListeningSocket::Rearm() { scheduleNext(); }

void ListeningSocket::Write(const QByteArray& bytes) {
  if (serving_) serving_->socket->write(bytes);
}

QString ListeningSocket::RemoteAddress() const { return serving_ ? peerText(serving_->socket) : QString(); }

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
    c->socket = socket;
    // A response may be written in more than one piece; the client should not wait for
    // its acknowledgement of one before the next is sent.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    c->connectedAt = QDateTime::currentMSecsSinceEpoch();
    c->quietFor.start();
    c->idleTimer = new QTimer(socket);
    c->idleTimer->setSingleShot(true);
    connections_.push_back(std::move(owned));
    connect(c->idleTimer, &QTimer::timeout, this, [this, c] {
      drop(c, "No complete request within " + seconds(idleTimeoutMs_) + "; connection dropped");
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, c] { onReadyRead(c); });
    connect(socket, &QTcpSocket::bytesWritten, this, &ListeningSocket::onBytesWritten);
    connect(socket, &QTcpSocket::disconnected, this, [this, c] { onDisconnected(c); });
    c->idleTimer->start(idleTimeoutMs_);
    eventConnectedAt_ = c->connectedAt;
    emit Connected();
    // A client sends its request right after connecting, so it is usually here already:
    // read it in this turn of the loop instead of the next one, which may first run a
    // slice of background work (the search-results builder) or the window's catch-up.
    if (socket->bytesAvailable() > 0)
      onReadyRead(c);
    else
      socket->waitForReadyRead(0);  // a non-blocking look; emits readyRead when there is data
  }
}

// At the limit, the connection that has been quiet the longest while still sending its
// request goes; those with a complete request are waiting for us, not idling.
void ListeningSocket::makeRoom() {
  Connection* idlest = nullptr;
  for (const auto& c : connections_)
    if (!c->complete && (!idlest || c->quietFor.elapsed() > idlest->quietFor.elapsed())) idlest = c.get();
  if (idlest)
    drop(idlest, "Connection limit of " + QString::number(kMaxConnections) +
                     " reached; dropped the connection idle longest, from " + peerText(idlest->socket));
}

void ListeningSocket::onReadyRead(Connection* c) {
  if (c->complete) {
    c->socket->readAll();  // bytes after the request are not ours to read
    return;
  }
  c->received += c->socket->readAll();
  c->quietFor.start();
  const framing::Result frame = framing::parse(c->received);
  if (frame.status == framing::Status::TooLarge) {
    drop(c, "Request larger than 64 KiB; connection dropped");
    return;
  }
  if (frame.status == framing::Status::Incomplete) {
    c->idleTimer->start(idleTimeoutMs_);
    return;
  }
  c->idleTimer->stop();
  c->complete = true;
  c->request = c->received.left(frame.size);
  c->received.clear();
  complete_.push_back(c);
  if (!serving_) serveNext();
}

// Runs the next request on a later turn of the loop, after the work that ended the
// previous one (its send-complete steps) is done.
void ListeningSocket::scheduleNext() {
  if (nextScheduled_ || serving_ || complete_.empty()) return;
  nextScheduled_ = true;
  QMetaObject::invokeMethod(this, [this] {
    nextScheduled_ = false;
    serveNext();
  }, Qt::QueuedConnection);
}

void ListeningSocket::serveNext() {
  if (serving_ || complete_.empty()) return;
  Connection* c = complete_.front();
  complete_.pop_front();
  serving_ = c;
  QTcpSocket* socket = c->socket;
  const bool ok = handler_ ? handler_(c->request) : false;
  if (serving_ != c) return;  // closed or lost meanwhile
  // Send at once rather than when the loop next polls the socket, after whatever other
  // work is queued (timers, the window's catch-up): the client is waiting for these
  // bytes. A send that completes here runs its send-complete steps here too.
  socket->flush();  // may find the connection gone, and forget it
  if (serving_ != c) return;
  if (!ok) {
    drop(c, {});
    return;
  }
  if (socket->bytesToWrite() > 0)
    sendTimer_.start(sendTimeoutMs_);
  else
    emit SendComplete(false);  // nothing was written: nothing to wait for
}

void ListeningSocket::onBytesWritten(qint64 bytes) {
  if (!serving_ || sender() != serving_->socket) return;
  const qint64 left = serving_->socket->bytesToWrite();
  emit SendProgress(bytes, left);
  if (left == 0 && serving_) {
    sendTimer_.stop();
    emit SendComplete(false);
  }
}

void ListeningSocket::onDisconnected(Connection* c) {
  const auto owned = std::find_if(connections_.begin(), connections_.end(),
                                  [c](const auto& p) { return p.get() == c; });
  if (owned == connections_.end()) return;
  const std::unique_ptr<Connection> gone = std::move(*owned);
  connections_.erase(owned);
  std::erase(complete_, c);
  const bool wasServed = serving_ == c;
  if (wasServed) {
    serving_ = nullptr;
    sendTimer_.stop();
  }
  c->idleTimer->stop();
  c->socket->disconnect(this);
  c->socket->deleteLater();
  eventConnectedAt_ = c->connectedAt;
  emit Error(kConnectionLost);
  scheduleNext();
}

void ListeningSocket::drop(Connection* c, const QString& reason) {
  if (!c) return;
  if (!reason.isEmpty()) Status(reason);
  c->socket->abort();  // emits disconnected, which logs the session and forgets c
  // A socket that was no longer connected emits nothing: finish it here. onDisconnected
  // ignores a connection it has already forgotten, so c is only compared, not read.
  onDisconnected(c);
}
