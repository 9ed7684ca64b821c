#pragma once
// A player's "serve" program, started once and kept running: each call of the three
// scripts goes to it as a frame on its standard input, and its reply comes back as a
// frame on its standard output (PlayerFraming.h). Calls are synchronous, with the same
// time limit as a script. A served player that hangs, exits, crashes or answers out of
// step is stopped with one log line and started again at the next call.
#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <memory>
#include <optional>

class QProcess;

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

  // Stops the process: closes its input and gives it a moment before it is killed.
  void stop();

 private:
  bool ensureRunning(const QString& script, int timeoutMs);
  std::optional<QByteArray> failed(const QString& script, const QString& reason);
  QString exitReason() const;

  QString program_;
  QProcessEnvironment environment_;
  std::unique_ptr<QProcess> process_;
};
