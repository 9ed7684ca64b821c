#pragma once
// The live state as Server-Sent Events (GET /api/v1/events): each stream gets the state at
// once and again whenever it changes, a comment line as a heartbeat so that proxies and
// the app know the stream lives, and a retry hint for the browser's reconnection. The
// state watch runs only while a stream is open.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <vector>

#include "api/StateWatch.h"
#include "app/HttpMessage.h"
#include "server/ListeningSocket.h"

class EventStreams : public QObject {
  Q_OBJECT
 public:
  // A heartbeat after this long without an event.
  static constexpr int kHeartbeatMs = 15'000;
  // How often streams whose clients went are looked for, so that the watch stops soon
  // after the last one.
  static constexpr int kSweepMs = 1'000;
  // How long the browser waits before it connects again after the stream ended.
  static constexpr int kRetryMs = 1'000;

  explicit EventStreams(QObject* parent = nullptr);

  // The head of a stream's response, and its first line (the retry hint).
  static QByteArray head(bool keepAlive);
  // Takes the connection that was sent the head: it hears every state from now on, its
  // pictures' paths under the prefix it was asked under (behind a proxy).
  void add(const ListeningSocket::Exchange& exchange, const QString& prefix = {});
  int open() const { return int(streams_.size()); }

  // One event as written: its id, its name and the JSON on one data line.
  static QByteArray event(quint64 id, const QByteArray& json);

 private:
  void tell(const QByteArray& json);
  // Forgets closed streams; a heartbeat when the last event or heartbeat is old.
  void sweep();
  // Forgets the streams whose clients went; stops the watch when none is left.
  void forgetClosed();

  struct Stream {
    ListeningSocket::Exchange exchange;
    QString prefix;
  };
  std::vector<Stream> streams_;
  api::StateWatch watch_;
  QTimer sweep_;
  QElapsedTimer sinceWrite_;
  quint64 lastId_ = 0;
};
