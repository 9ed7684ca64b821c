/*
 * Runs one check at a time: each awaits playerState(), tells a state that differs() calls news by
 * storing it, restarting toldAt_ and emitting changed, and only then arms the single-shot timer
 * for the next check.
 */
#include "api/StateWatch.h"

#include <QJsonDocument>
#include <QPointer>
#include <cmath>

#include "api/StateAnswer.h"

namespace api {

StateWatch::StateWatch(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { check(); });
}

void StateWatch::start() {
  if (running_) return;
  running_ = true;
  // A check still awaiting from before a stop() rearms the timer itself once it sees running_ true
  // again, so starting another here would overlap it.
  if (!checking_) check();
}

void StateWatch::stop() {
  running_ = false;
  timer_.stop();
  // Whoever listens next is told the state afresh.
  told_ = {};
  latest_.clear();
}

bool StateWatch::differs(const QJsonObject& told, qint64 toldAgoMs, const QJsonObject& now) {
  if (told.isEmpty()) return true;
  QJsonObject before = told;
  QJsonObject after = now;
  before.remove("elapsed");
  after.remove("elapsed");
  if (before != after) return true;
  const QJsonValue then = told.value("elapsed");
  const QJsonValue elapsed = now.value("elapsed");
  if (then.isNull() || elapsed.isNull()) return then.isNull() != elapsed.isNull();
  const bool playing = told.value("status") == QJsonValue("playing");
  // Only a playing track's time runs on: told 10.0 s while playing, 1500 ms ago, gives 11.5; now
  // 12.0 is no news, 14.0 is.
  const double expected = then.toDouble() + (playing ? double(toldAgoMs) / 1000 : 0);
  return std::abs(elapsed.toDouble() - expected) > kElapsedSlackSeconds;
}

async::Task<void> StateWatch::check() {
  const QPointer<StateWatch> self(this);  // a check may outlive the server (Quit)
  checking_ = true;
  const QJsonObject state = co_await playerState();
  if (!self) co_return;
  checking_ = false;
  if (!running_) co_return;
  if (differs(told_, toldAt_.isValid() ? toldAt_.elapsed() : 0, state)) {
    told_ = state;
    toldAt_.start();
    latest_ = QJsonDocument(state).toJson(QJsonDocument::Compact);
    emit changed(latest_);
  }
  if (running_) timer_.start(kCheckMs);
}

}  // namespace api
