#include "server/EventStreams.h"

#include <algorithm>

#include "api/ApiResponse.h"

EventStreams::EventStreams(QObject* parent) : QObject(parent) {
  connect(&watch_, &api::StateWatch::changed, this, &EventStreams::tell);
  connect(&sweep_, &QTimer::timeout, this, &EventStreams::sweep);
}

QByteArray EventStreams::head(bool keepAlive) {
  http::Response out;
  // No length: the body goes on until one side closes. Proxies must pass each event on
  // as it comes rather than gather them.
  out.headers = {"Server: Quaverly", "Content-Type: text/event-stream; charset=utf-8", "Cache-Control: no-store",
                 "X-Accel-Buffering: no", keepAlive ? "Connection: keep-alive" : "Connection: close"};
  return http::serialize(out) + "retry: " + QByteArray::number(kRetryMs) + "\n\n";
}

QByteArray EventStreams::event(quint64 id, const QByteArray& json) {
  return "id: " + QByteArray::number(id) + "\nevent: state\ndata: " + json + "\n\n";
}

void EventStreams::add(const ListeningSocket::Exchange& exchange, const QString& prefix) {
  if (!exchange.open()) return;
  streams_.push_back({exchange, prefix});
  // The state last told is at most a check old; a new watch tells one at its first check.
  if (!watch_.latest().isEmpty()) exchange.write(event(lastId_, api::underPrefix(watch_.latest(), prefix)));
  watch_.start();
  if (!sweep_.isActive()) {
    sweep_.start(kSweepMs);
    sinceWrite_.start();
  }
}

void EventStreams::tell(const QByteArray& json) {
  forgetClosed();
  ++lastId_;
  for (const auto& stream : streams_) stream.exchange.write(event(lastId_, api::underPrefix(json, stream.prefix)));
  sinceWrite_.start();
}

void EventStreams::sweep() {
  forgetClosed();
  if (streams_.empty() || sinceWrite_.elapsed() < kHeartbeatMs) return;
  for (const auto& stream : streams_) stream.exchange.write(": heartbeat\n\n");
  sinceWrite_.start();
}

void EventStreams::forgetClosed() {
  streams_.erase(std::remove_if(streams_.begin(), streams_.end(), [](const auto& s) { return !s.exchange.open(); }),
                 streams_.end());
  if (streams_.empty()) {
    watch_.stop();
    sweep_.stop();
  }
}
