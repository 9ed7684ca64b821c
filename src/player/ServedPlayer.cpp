#include "player/ServedPlayer.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "app/ActivityLog.h"
#include "player/PlayerFraming.h"

namespace {

// How long a stopped player may take to notice its closed input before it is killed.
constexpr int kStopGraceMs = 500;

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Waits for events on one or two descriptors until the deadline; the poll result.
int waitFor(pollfd* fds, nfds_t count, const QDeadlineTimer& deadline) {
  for (;;) {
    const int ms = deadline.isForever() ? -1 : int(deadline.remainingTime());
    const int ready = ::poll(fds, count, ms);
    if (ready >= 0 || errno != EINTR) return ready;
  }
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

}  // namespace

ServedPlayer::ServedPlayer(QString program, QProcessEnvironment environment)
    : program_(std::move(program)), environment_(std::move(environment)) {}

ServedPlayer::~ServedPlayer() { stop(); }

void ServedPlayer::stop() {
  if (!running()) return;
  closeFd(toPlayer_);  // a player ends when its input closes
  awaitEnd();
  closeFd(fromPlayer_);
  received_.clear();
  pid_ = -1;
}

void ServedPlayer::awaitEnd() {
  const QDeadlineTimer grace(kStopGraceMs);
  while (!reaped(false) && !grace.hasExpired()) {
    // Its output is taken and dropped meanwhile, so that a full pipe does not hold it.
    pollfd fd{fromPlayer_, POLLIN, 0};
    char sink[4096];
    if (waitFor(&fd, 1, QDeadlineTimer(qMin<qint64>(grace.remainingTime(), 20))) > 0 &&
        ::read(fromPlayer_, sink, sizeof sink) == 0)
      ::usleep(1000);  // output closed: the exit itself follows at once
  }
  if (!reaped(false)) {
    ::kill(pid_, SIGKILL);
    reaped(true);
  }
}

bool ServedPlayer::reaped(bool wait) {
  if (ended_) return true;
  int status = 0;
  pid_t got;
  do got = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
  while (got < 0 && errno == EINTR);
  // Taken by someone else (a handler that reaps every child): gone, its status unknown.
  if (got < 0 && errno == ECHILD) status = 0;
  else if (got != pid_) return false;
  status_ = status;
  ended_ = true;
  return true;
}

QString ServedPlayer::exitReason() {
  // Its output has closed or it failed to answer: it is ending, if not yet ended.
  awaitEnd();
  if (WIFSIGNALED(status_)) return QStringLiteral("crashed");
  return "exited with code " + QString::number(WEXITSTATUS(status_));
}

void ServedPlayer::failed(const QString& script, const QString& reason) {
  Status("Player serve failed on " + script + ": " + reason);
  stop();
}

void ServedPlayer::couldNotStart(const QString& script, int error) {
  Status("Player serve failed on " + script + ": could not start (" +
         QString::fromLocal8Bit(std::strerror(error)) + ")");
}

bool ServedPlayer::start(const QString& script) {
  ignoreBrokenPipes();
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) {
    couldNotStart(script, errno);
    return false;
  }
  if (::pipe2(out, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(in[0]);
    ::close(in[1]);
    couldNotStart(script, error);
    return false;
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
    couldNotStart(script, error);
    return false;
  }
  toPlayer_ = in[1];
  fromPlayer_ = out[0];
  ::fcntl(toPlayer_, F_SETFL, O_NONBLOCK);
  ::fcntl(fromPlayer_, F_SETFL, O_NONBLOCK);
  ended_ = false;
  status_ = 0;
  received_.clear();
  return true;
}

bool ServedPlayer::ensureRunning(const QString& script) {
  if (running()) {
    // An exit, or output, since the last call: one look tells both.
    char byte;
    const ssize_t got = ::read(fromPlayer_, &byte, 1);
    if (got < 0 && errno == EAGAIN && !reaped(false)) return true;
    if (got > 0)
      Status("Player serve wrote out of turn; starting it again");
    else
      Status("Player serve " + exitReason() + "; starting it again");
    stop();
  }
  return start(script);
}

bool ServedPlayer::send(const QString& script, const QByteArray& bytes, const QDeadlineTimer& deadline) {
  qsizetype sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(toPlayer_, bytes.constData() + sent, size_t(bytes.size() - sent));
    if (n > 0) {
      sent += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) {
      failed(script, exitReason());
      return false;
    }
    // Its input is full: take in what it answered so far, so neither side waits on the other.
    pollfd fds[2] = {{toPlayer_, POLLOUT, 0}, {fromPlayer_, POLLIN, 0}};
    if (waitFor(fds, 2, deadline) <= 0) {
      failed(script, noAnswer());
      return false;
    }
    if ((fds[1].revents & (POLLIN | POLLHUP)) && !receive(script, deadline)) return false;
  }
  return true;
}

bool ServedPlayer::receive(const QString& script, const QDeadlineTimer& deadline) {
  for (;;) {
    char chunk[65536];
    const ssize_t n = ::read(fromPlayer_, chunk, sizeof chunk);
    if (n > 0) {
      received_.append(chunk, n);
      return true;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) {
      failed(script, exitReason());
      return false;
    }
    pollfd fd{fromPlayer_, POLLIN, 0};
    if (waitFor(&fd, 1, deadline) <= 0) {
      failed(script, noAnswer());
      return false;
    }
  }
}

QString ServedPlayer::noAnswer() const {
  return "no answer within " + QString::number(timeoutMs_ / 1000) + " seconds";
}

std::optional<QByteArray> ServedPlayer::call(const QList<QByteArray>& fields, int timeoutMs) {
  return callEach({fields}, timeoutMs).front();
}

std::vector<std::optional<QByteArray>> ServedPlayer::callEach(const QList<QList<QByteArray>>& calls,
                                                              int timeoutMs) {
  std::vector<std::optional<QByteArray>> replies(size_t(calls.size()));
  if (calls.isEmpty()) return replies;
  const QString script = calls.first().isEmpty() ? QString() : QString::fromUtf8(calls.first().first());
  timeoutMs_ = timeoutMs;
  if (!ensureRunning(script)) return replies;
  QByteArray frames;
  for (const QList<QByteArray>& fields : calls) frames += encodeCall(fields);
  QDeadlineTimer deadline(timeoutMs);
  if (!send(script, frames, deadline)) return replies;
  for (std::optional<QByteArray>& reply : replies) {
    for (;;) {
      const ReplyParse parsed = parseReply(received_);
      if (parsed.status == ReplyParse::Complete) {
        reply = parsed.reply;
        received_.remove(0, parsed.frameSize);
        deadline = QDeadlineTimer(timeoutMs);
        break;
      }
      if (parsed.status == ReplyParse::Malformed) {
        failed(script, QStringLiteral("malformed reply"));
        return replies;
      }
      if (!receive(script, deadline)) return replies;
    }
  }
  if (!received_.isEmpty()) {
    replies.back().reset();
    failed(script, QStringLiteral("more than one reply"));
  }
  return replies;
}
