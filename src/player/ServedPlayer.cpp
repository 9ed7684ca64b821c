#include "player/ServedPlayer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include "app/ActivityLog.h"
#include "player/PlayerFraming.h"

namespace {

// How long a stopped player may take to notice its closed input before it is killed.
constexpr int kStopGraceMs = 500;
// How often an ending player is looked at meanwhile.
constexpr int kEndPollMs = 5;

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A player that went away must not take Quaverly with it: writing to its closed input
// gives an error instead of the signal.
void ignoreBrokenPipes() {
  static const bool once = [] {
    struct sigaction current {};
    ::sigaction(SIGPIPE, nullptr, &current);
    if (current.sa_handler == SIG_DFL) ::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)once;
}

// Sees a process to its end without waiting on the loop: its output is taken and
// dropped meanwhile (a full pipe must not hold it), and after the grace it is killed.
// Reports the wait status, then deletes itself.
class ProcessEnd : public QObject {
 public:
  ProcessEnd(pid_t pid, int output, std::function<void(int)> ended)
      : pid_(pid), output_(output), ended_(std::move(ended)) {
    clock_.start();
    timer_.setInterval(kEndPollMs);
    connect(&timer_, &QTimer::timeout, this, &ProcessEnd::look);
    timer_.start();
    look();
  }
  ~ProcessEnd() override { closeFd(output_); }

 private:
  void look() {
    char sink[4096];
    while (output_ >= 0 && ::read(output_, sink, sizeof sink) > 0) {
    }
    int status = 0;
    pid_t got;
    do got = ::waitpid(pid_, &status, WNOHANG);
    while (got < 0 && errno == EINTR);
    // Taken by someone else (a handler that reaps every child): gone, its status unknown.
    if (got < 0 && errno == ECHILD) status = 0;
    else if (got != pid_) {
      if (clock_.elapsed() < kStopGraceMs) return;
      ::kill(pid_, SIGKILL);
      do got = ::waitpid(pid_, &status, 0);
      while (got < 0 && errno == EINTR);
    }
    timer_.stop();
    if (ended_) ended_(status);
    deleteLater();
  }

  pid_t pid_;
  int output_;
  std::function<void(int)> ended_;
  QElapsedTimer clock_;
  QTimer timer_;
};

}  // namespace

ServedPlayer::ServedPlayer(QString program, QProcessEnvironment environment, int timeoutMs)
    : program_(std::move(program)), environment_(std::move(environment)), timeoutMs_(timeoutMs) {
  deadline_.setSingleShot(true);
  deadline_.setTimerType(Qt::PreciseTimer);  // a coarse timer may end a call early
  connect(&deadline_, &QTimer::timeout, this, [this] {
    failAll(Failure::NoAnswer, "no answer within " + QString::number(timeoutMs_ / 1000.0) + " seconds");
  });
}

ServedPlayer::~ServedPlayer() { stop(); }

async::Task<void> ServedPlayer::stop() {
  std::deque<Call> calls = std::move(outstanding_);
  outstanding_.clear();
  deadline_.stop();
  ++generation_;  // an end already awaited reports to no one
  async::Resolver<void> ended;
  if (running() && phase_ == Phase::Running) {
    closeFd(toPlayer_);  // a player ends when its input closes
    new ProcessEnd(pid_, std::exchange(fromPlayer_, -1), [ended](int) { ended.finish(); });
  } else {
    ended.finish();  // (an end already awaited has been killed or is ending by itself)
  }
  closePipes();
  pid_ = -1;
  phase_ = Phase::Idle;
  for (Call& c : calls) c.done({std::nullopt, Failure::Stopped});
  return ended.task();
}

void ServedPlayer::closePipes() {
  delete std::exchange(writable_, nullptr);
  delete std::exchange(readable_, nullptr);
  closeFd(toPlayer_);
  closeFd(fromPlayer_);
  unsent_.clear();
  received_.clear();
}

QString ServedPlayer::exitReason() const {
  if (WIFSIGNALED(status_)) return QStringLiteral("crashed");
  return "exited with code " + QString::number(WEXITSTATUS(status_));
}

void ServedPlayer::whenEnded(std::function<void()> then) {
  phase_ = Phase::Ending;
  deadline_.stop();
  delete std::exchange(writable_, nullptr);
  delete std::exchange(readable_, nullptr);
  closeFd(toPlayer_);
  QPointer<ServedPlayer> self(this);
  new ProcessEnd(pid_, std::exchange(fromPlayer_, -1),
                 [self, generation = generation_, then = std::move(then)](int status) {
    if (!self || self->generation_ != generation) return;
    self->status_ = status;
    self->closePipes();
    self->pid_ = -1;
    self->phase_ = Phase::Idle;
    then();
    // Calls that came while it ended go to a new one.
    if (self && self->phase_ == Phase::Idle && !self->outstanding_.empty()) self->startAndSend();
  });
}

void ServedPlayer::log(const QString& line) const {
  if (outstanding_.empty() || !outstanding_.front().quiet) Status(line);
}

void ServedPlayer::call(const QList<QByteArray>& fields, Done done, bool quiet) {
  const QString script = fields.isEmpty() ? QString() : QString::fromUtf8(fields.first());
  const bool wasBusy = busy();
  outstanding_.push_back({script, encodeCall(fields), std::move(done), quiet});
  if (phase_ == Phase::Ending) return;  // sent once it has ended and started again
  if (phase_ == Phase::Idle) {
    startAndSend();
    return;
  }
  if (!wasBusy) {
    // An exit, or output, since the last call: one look tells both.
    char byte;
    const ssize_t got = ::read(fromPlayer_, &byte, 1);
    const bool outOfTurn = got > 0 || !received_.isEmpty();
    if (outOfTurn || got == 0) {
      if (outOfTurn) ::kill(pid_, SIGKILL);
      whenEnded([this, outOfTurn] {
        log(outOfTurn ? QStringLiteral("Player serve wrote out of turn; starting it again")
                      : "Player serve " + exitReason() + "; starting it again");
      });
      return;
    }
    armDeadline();
  }
  unsent_ += outstanding_.back().frame;
  writeSome();
}

void ServedPlayer::startAndSend() {
  if (!start()) {
    std::deque<Call> calls = std::move(outstanding_);
    outstanding_.clear();
    bool first = true;
    for (Call& c : calls) c.done({std::nullopt, Failure::CouldNotStart, std::exchange(first, false)});
    return;
  }
  for (const Call& c : outstanding_) unsent_ += c.frame;
  armDeadline();
  writeSome();
}

bool ServedPlayer::start() {
  ignoreBrokenPipes();
  const QString script = outstanding_.empty() ? QString() : outstanding_.front().script;
  const auto couldNotStart = [&](int error) {
    log("Player serve failed on " + script + ": could not start (" +
           QString::fromLocal8Bit(std::strerror(error)) + ")");
    return false;
  };
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return couldNotStart(errno);
  if (::pipe2(out, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(in[0]);
    ::close(in[1]);
    return couldNotStart(error);
  }
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&files, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, pipeSignal;
  sigemptyset(&none);
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const QByteArray path = QFile::encodeName(program_);
  QList<QByteArray> variables;
  for (const QString& variable : environment_.toStringList()) variables << variable.toLocal8Bit();
  std::vector<char*> envp;
  for (QByteArray& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(path.constData()), nullptr};

  const int error = ::posix_spawn(&pid_, path.constData(), &files, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attributes);
  ::close(in[0]);
  ::close(out[1]);
  if (error != 0) {
    ::close(in[1]);
    ::close(out[0]);
    pid_ = -1;
    return couldNotStart(error);
  }
  toPlayer_ = in[1];
  fromPlayer_ = out[0];
  ::fcntl(toPlayer_, F_SETFL, O_NONBLOCK);
  ::fcntl(fromPlayer_, F_SETFL, O_NONBLOCK);
  status_ = 0;
  received_.clear();
  unsent_.clear();
  phase_ = Phase::Running;
  writable_ = new QSocketNotifier(toPlayer_, QSocketNotifier::Write, this);
  writable_->setEnabled(false);
  connect(writable_, &QSocketNotifier::activated, this, &ServedPlayer::writeSome);
  readable_ = new QSocketNotifier(fromPlayer_, QSocketNotifier::Read, this);
  connect(readable_, &QSocketNotifier::activated, this, &ServedPlayer::readSome);
  return true;
}

void ServedPlayer::armDeadline() {
  if (outstanding_.empty())
    deadline_.stop();
  else
    deadline_.start(timeoutMs_);
}

void ServedPlayer::writeSome() {
  qsizetype sent = 0;
  while (sent < unsent_.size()) {
    const ssize_t n = ::write(toPlayer_, unsent_.constData() + sent, size_t(unsent_.size() - sent));
    if (n > 0) {
      sent += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;  // its input is full: the notifier says when it takes more
    // Its input has closed: it is ending, and its output tells how.
    unsent_.clear();
    if (writable_) writable_->setEnabled(false);
    readSome();
    return;
  }
  unsent_.remove(0, sent);
  if (writable_) writable_->setEnabled(!unsent_.isEmpty());
}

void ServedPlayer::readSome() {
  if (phase_ != Phase::Running) return;
  for (;;) {
    char chunk[65536];
    const ssize_t n = ::read(fromPlayer_, chunk, sizeof chunk);
    if (n > 0) {
      received_.append(chunk, n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) break;
    // Its output has closed: it has ended or is ending.
    takeReplies();
    if (phase_ != Phase::Running) return;
    if (outstanding_.empty()) {
      // Between calls: the next call notices and says so.
      if (readable_) readable_->setEnabled(false);
      return;
    }
    whenEnded([this] { failAll(Failure::Ended, exitReason()); });
    return;
  }
  takeReplies();
}

void ServedPlayer::takeReplies() {
  QPointer<ServedPlayer> self(this);
  while (self && phase_ == Phase::Running && !outstanding_.empty()) {
    const ReplyParse parsed = parseReply(received_);
    if (parsed.status == ReplyParse::Malformed) {
      failAll(Failure::OutOfStep, QStringLiteral("malformed reply"));
      return;
    }
    if (parsed.status == ReplyParse::Incomplete) return;
    received_.remove(0, parsed.frameSize);
    if (outstanding_.size() == 1 && !received_.isEmpty()) {
      failAll(Failure::OutOfStep, QStringLiteral("more than one reply"));
      return;
    }
    Call answered = std::move(outstanding_.front());
    outstanding_.pop_front();
    armDeadline();
    answered.done({parsed.reply, Failure::None});
  }
}

void ServedPlayer::failAll(Failure failure, const QString& reason) {
  if (outstanding_.empty()) return;
  log("Player serve failed on " + outstanding_.front().script + ": " + reason);
  std::deque<Call> calls = std::move(outstanding_);
  outstanding_.clear();
  deadline_.stop();
  if (running()) {
    if (phase_ == Phase::Running) {
      // Killed rather than given the grace: it is out of step or hung, and its end is
      // only waited for so that nothing is left behind.
      ::kill(pid_, SIGKILL);
      whenEnded([] {});
    }
  }
  // The callbacks may replace this player: only the local list is used from here on.
  bool first = true;
  for (Call& c : calls) c.done({std::nullopt, failure, std::exchange(first, false)});
}
