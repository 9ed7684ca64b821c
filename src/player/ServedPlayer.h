#pragma once
// A player's "serve" program, started once and kept running: each call of the three
// scripts goes to it as a frame on its standard input, and its reply comes back as a
// frame on its standard output (PlayerFraming.h). Calls are synchronous, with the same
// time limit as a script. A served player that hangs, exits, crashes or answers out of
// step is stopped with one log line and started again at the next call.
//
// The process is spawned on plain pipes rather than through QProcess: a call is then one
// write, one wait and one read, where QProcess's notifiers and buffers cost several
// times that on every call.
#include <sys/types.h>

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <optional>
#include <vector>

class QDeadlineTimer;

class ServedPlayer {
 public:
  ServedPlayer(QString program, QProcessEnvironment environment);
  ~ServedPlayer();
  ServedPlayer(const ServedPlayer&) = delete;
  ServedPlayer& operator=(const ServedPlayer&) = delete;

  const QString& program() const { return program_; }
  const QProcessEnvironment& environment() const { return environment_; }

  // The reply to one call (fields: script name, command word, arguments), or nothing
  // when it failed (logged) and the caller answers with an empty reply.
  std::optional<QByteArray> call(const QList<QByteArray>& fields, int timeoutMs);
  // The replies to several calls of one script, sent together and answered in order:
  // the player takes the next call as soon as it has answered one. Each reply has the
  // time limit of a call; after a failure (logged once) the rest are nothing.
  std::vector<std::optional<QByteArray>> callEach(const QList<QList<QByteArray>>& calls, int timeoutMs);

  // Stops the process: closes its input and gives it a moment before it is killed.
  void stop();

 private:
  bool running() const { return pid_ > 0; }
  bool ensureRunning(const QString& script);
  bool start(const QString& script);
  // True when the process has ended; its status is then kept for exitReason().
  bool reaped(bool wait);
  // Gives the process a moment to end, then kills it.
  void awaitEnd();
  QString exitReason();
  void failed(const QString& script, const QString& reason);
  void couldNotStart(const QString& script, int error);
  QString noAnswer() const;
  // Writes all of bytes, taking in what the player answers meanwhile; false on failure
  // (logged).
  bool send(const QString& script, const QByteArray& bytes, const QDeadlineTimer& deadline);
  // Waits for more of the player's output; false on failure (logged).
  bool receive(const QString& script, const QDeadlineTimer& deadline);

  QString program_;
  QProcessEnvironment environment_;
  pid_t pid_ = -1;
  int status_ = 0;
  bool ended_ = false;
  int toPlayer_ = -1;
  int fromPlayer_ = -1;
  QByteArray received_;
  int timeoutMs_ = 0;
};
