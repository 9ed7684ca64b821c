#pragma once
// A player's "serve" program, started once and kept running: each call of the three
// scripts goes to it as a frame on its standard input, and its reply comes back as a
// frame on its standard output (PlayerFraming.h). Nothing here waits: a call is written
// as its pipe takes it, and its callback runs when the reply has arrived, while the event
// loop serves everyone else. Calls are answered in the order they were sent, each within
// the time limit counted from the reply before it. A served player that hangs, exits,
// crashes or answers out of step is stopped with one log line; the calls it took down
// fail, and the next call starts it again.
//
// The process is spawned on plain pipes rather than through QProcess: a call is then one
// write and one read, where QProcess's buffers cost several times that on every call.
#include <sys/types.h>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcessEnvironment>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

#include "app/Async.h"

class QSocketNotifier;

class ServedPlayer : public QObject {
  Q_OBJECT
 public:
  // Why a call got no reply.
  enum class Failure { None, NoAnswer, Ended, OutOfStep, CouldNotStart, Stopped };
  struct Result {
    std::optional<QByteArray> reply;  // nothing when the call failed
    Failure failure = Failure::None;
    // Of the calls a failure took down, the one it happened to (the others follow).
    bool first = true;
  };
  using Done = std::function<void(const Result&)>;

  ServedPlayer(QString program, QProcessEnvironment environment, int timeoutMs);
  ~ServedPlayer() override;

  const QString& program() const { return program_; }
  const QProcessEnvironment& environment() const { return environment_; }
  bool busy() const { return !outstanding_.empty(); }

  // Sends one call (fields: script name, command word, arguments); done runs once, with
  // the reply or the failure (logged once for all the calls a failure took down, unless
  // the call that failed is quiet: a probe of a player known not to answer).
  void call(const QList<QByteArray>& fields, Done done, bool quiet = false);

  // Stops the process: closes its input, and kills it if it has not ended within a
  // moment. Calls still waiting fail with Failure::Stopped, without a log line. The task
  // finishes once the process has ended (at once when none ran).
  async::Task<void> stop();

 private:
  struct Call {
    QString script;
    QByteArray frame;
    Done done;
    bool quiet = false;
  };
  // A log line about the calls, unless the first waiting one is quiet.
  void log(const QString& line) const;
  enum class Phase { Idle, Running, Ending };

  bool running() const { return pid_ > 0; }
  void startAndSend();
  bool start();
  // After the process has ended (or ends within a moment, else killed): then().
  void whenEnded(std::function<void()> then);
  QString exitReason() const;
  void failAll(Failure failure, const QString& reason);
  void finishStop();
  void closePipes();
  void writeSome();
  void readSome();
  void takeReplies();
  void armDeadline();

  QString program_;
  QProcessEnvironment environment_;
  int timeoutMs_;
  Phase phase_ = Phase::Idle;
  quint64 generation_ = 0;
  pid_t pid_ = -1;
  int status_ = 0;
  int toPlayer_ = -1;
  int fromPlayer_ = -1;
  QSocketNotifier* writable_ = nullptr;
  QSocketNotifier* readable_ = nullptr;
  QByteArray unsent_;
  QByteArray received_;
  std::deque<Call> outstanding_;  // sent or to be sent, in order; the first is answered next
  QTimer deadline_;
};
