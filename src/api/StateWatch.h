#pragma once
// The state as it changes, for the live updates (GET /api/v1/events): while someone
// listens, the player is asked for its state every kCheckMs with the shared reads the
// players answer from what they already know (show, state, currentsongid, queue 0 0),
// one check after another, never overlapping; a state that differs from the last one
// told is told. The elapsed time is not news while it runs on as expected: the app
// counts it on by itself.
#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include "app/Async.h"

namespace api {

class StateWatch : public QObject {
  Q_OBJECT
 public:
  // From a change in the player to its telling: half this on average, plus one check.
  static constexpr int kCheckMs = 40;
  // Elapsed times further than this from where the last told one has run to (a seek
  // elsewhere) are news.
  static constexpr int kElapsedSlackSeconds = 2;

  explicit StateWatch(QObject* parent = nullptr);

  // Checks from now on, the first check at once; stop() ends them after the one running.
  void start();
  void stop();
  bool running() const { return running_; }

  // The last state told, as compact JSON; empty before the first.
  const QByteArray& latest() const { return latest_; }

  // Whether now is news after told, which was told toldAgoMs ago.
  static bool differs(const QJsonObject& told, qint64 toldAgoMs, const QJsonObject& now);

 signals:
  void changed(const QByteArray& stateJson);

 private:
  async::Task<void> check();

  QTimer timer_;
  bool running_ = false;
  bool checking_ = false;
  QJsonObject told_;
  QElapsedTimer toldAt_;
  QByteArray latest_;
};

}  // namespace api
