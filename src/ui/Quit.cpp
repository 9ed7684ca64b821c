/*
 * Ends the server in order (core, then the DNS-SD announcement, then the served player's task). It
 * also turns SIGTERM and SIGINT into a Qt signal through a pipe kept at file scope, so the C
 * handler can reach it.
 */
#include "ui/Quit.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>

#include "app/ServerCore.h"
#include "player/Scripts.h"
#include "server/DnsSd.h"

async::Task<void> quitServer(ServerCore& core, DnsSd& dnssd) {
  core.shutDown();
  dnssd.withdraw();
  return stopServedPlayer();
}

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};
int pipeEnds[2] = {-1, -1};

// errno is restored because write may change it under the code the signal interrupted.
extern "C" void onQuitSignal(int number) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
  errno = saved;
}

void setHandler(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // SA_RESTART makes interrupted system calls resume instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  for (const int number : kSignals) sigaction(number, &action, nullptr);
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  // Non-blocking, so the handler never waits on a full pipe. Close-on-exec, so child processes do
  // not inherit the ends.
  if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0) qFatal("Cannot make the pipe for SIGTERM and SIGINT");
  notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    unsigned char byte = 0;
    if (::read(pipeEnds[0], &byte, 1) != 1) return;
    notifier_->setEnabled(false);  // one clean end; a second signal changes nothing
    emit received(byte == SIGINT ? QStringLiteral("SIGINT") : QStringLiteral("SIGTERM"));
  });
  setHandler(onQuitSignal);
}

QuitSignals::~QuitSignals() {
  // Default handlers return before the pipe closes, so no handler writes into a closed descriptor.
  setHandler(SIG_DFL);
  delete notifier_;
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  pipeEnds[0] = pipeEnds[1] = -1;
}
