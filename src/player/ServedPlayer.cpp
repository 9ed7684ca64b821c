#include "player/ServedPlayer.h"

#include <QDeadlineTimer>
#include <QProcess>

#include "app/ActivityLog.h"
#include "player/PlayerFraming.h"

namespace {

// How long a stopped player may take to notice its closed input before it is killed.
constexpr int kStopGraceMs = 500;

}  // namespace

ServedPlayer::ServedPlayer(QString program, QProcessEnvironment environment)
    : program_(std::move(program)), environment_(std::move(environment)) {}

ServedPlayer::~ServedPlayer() { stop(); }

void ServedPlayer::stop() {
  if (!process_) return;
  if (process_->state() != QProcess::NotRunning) {
    process_->closeWriteChannel();
    if (!process_->waitForFinished(kStopGraceMs)) {
      process_->kill();
      process_->waitForFinished(kStopGraceMs);
    }
  }
  process_.reset();
}

QString ServedPlayer::exitReason() const {
  if (process_->exitStatus() == QProcess::CrashExit) return QStringLiteral("crashed");
  return "exited with code " + QString::number(process_->exitCode());
}

std::optional<QByteArray> ServedPlayer::failed(const QString& script, const QString& reason) {
  Status("Player serve failed on " + script + ": " + reason);
  stop();
  return std::nullopt;
}

bool ServedPlayer::ensureRunning(const QString& script, int timeoutMs) {
  if (process_) {
    // An exit, or output, since the last call shows only once the process is asked;
    // one look at its output and its end tells both.
    if (process_->state() == QProcess::Running) process_->waitForReadyRead(0);
    if (process_->state() == QProcess::Running && process_->bytesAvailable() == 0) return true;
    if (process_->state() == QProcess::Running)
      Status("Player serve wrote out of turn; starting it again");
    else
      Status("Player serve " + exitReason() + "; starting it again");
    stop();
  }
  process_ = std::make_unique<QProcess>();
  process_->setProcessEnvironment(environment_);
  process_->setStandardErrorFile(QProcess::nullDevice());
  process_->start(program_, {}, QIODevice::ReadWrite);
  if (!process_->waitForStarted(timeoutMs)) {
    failed(script, "could not start (" + process_->errorString() + ")");
    return false;
  }
  return true;
}

std::optional<QByteArray> ServedPlayer::call(const QList<QByteArray>& fields, int timeoutMs) {
  const QString script = fields.isEmpty() ? QString() : QString::fromUtf8(fields.first());
  const QDeadlineTimer deadline(timeoutMs);
  if (!ensureRunning(script, timeoutMs)) return std::nullopt;

  const QString noAnswer = "no answer within " + QString::number(timeoutMs / 1000) + " seconds";
  process_->write(encodeCall(fields));
  while (process_->bytesToWrite() > 0) {
    if (process_->state() != QProcess::Running) return failed(script, exitReason());
    if (deadline.hasExpired()) return failed(script, noAnswer);
    process_->waitForBytesWritten(int(deadline.remainingTime()));
  }

  QByteArray buffer;
  for (;;) {
    buffer += process_->readAllStandardOutput();
    const ReplyParse parsed = parseReply(buffer);
    if (parsed.status == ReplyParse::Complete) {
      if (parsed.frameSize != buffer.size()) return failed(script, "more than one reply");
      return parsed.reply;
    }
    if (parsed.status == ReplyParse::Malformed) return failed(script, "malformed reply");
    if (process_->state() != QProcess::Running) return failed(script, exitReason());
    if (deadline.hasExpired()) return failed(script, noAnswer);
    if (!process_->waitForReadyRead(int(deadline.remainingTime())) &&
        process_->state() == QProcess::Running && deadline.hasExpired())
      return failed(script, noAnswer);
  }
}
