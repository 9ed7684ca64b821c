#include "server/AvahiQtPoll.h"

#include <sys/time.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <array>

// Avahi declares these two types and leaves their contents to the poll implementation.
// A callback may free its own watch or timeout: nothing here touches one after calling
// back, and the Qt objects go with deleteLater, since their signal may be running.
struct AvahiWatch {
  int fd;
  AvahiWatchEvent happened;
  AvahiWatchCallback callback;
  void* userdata;
  // One notifier for input, one for output, enabled as the watch asks. Errors and
  // hang-ups wake the input one, and reading then tells what happened.
  std::array<QSocketNotifier*, 2> notifiers;
};

struct AvahiTimeout {
  QTimer* timer;
  AvahiTimeoutCallback callback;
  void* userdata;
};

namespace {

constexpr std::array kKinds = {QSocketNotifier::Read, QSocketNotifier::Write};
constexpr std::array kEvents = {AVAHI_WATCH_IN, AVAHI_WATCH_OUT};

void watchUpdate(AvahiWatch* w, AvahiWatchEvent events) {
  for (size_t i = 0; i < kKinds.size(); ++i) w->notifiers[i]->setEnabled((events & kEvents[i]) != 0);
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback,
                     void* userdata) {
  auto* w = new AvahiWatch{fd, AvahiWatchEvent(0), callback, userdata, {}};
  for (size_t i = 0; i < kKinds.size(); ++i) {
    auto* notifier = new QSocketNotifier(fd, kKinds[i]);
    notifier->setEnabled(false);
    const AvahiWatchEvent event = kEvents[i];
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [w, event] {
      w->happened = event;
      w->callback(w, w->fd, event, w->userdata);
    });
    w->notifiers[i] = notifier;
  }
  watchUpdate(w, events);
  return w;
}

AvahiWatchEvent watchGetEvents(AvahiWatch* w) { return w->happened; }

void watchFree(AvahiWatch* w) {
  for (QSocketNotifier* notifier : w->notifiers) {
    notifier->setEnabled(false);
    notifier->deleteLater();
  }
  delete w;
}

// Avahi gives absolute wall-clock times; a time already past fires on the next turn.
int msecsUntil(const timeval& when) {
  timeval now{};
  gettimeofday(&now, nullptr);
  const long long ms = (when.tv_sec - now.tv_sec) * 1000LL + (when.tv_usec - now.tv_usec) / 1000;
  return int(std::clamp<long long>(ms, 0, 24LL * 3600 * 1000));
}

void timeoutUpdate(AvahiTimeout* t, const timeval* when) {
  if (when)
    t->timer->start(msecsUntil(*when));
  else
    t->timer->stop();
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const timeval* when, AvahiTimeoutCallback callback, void* userdata) {
  auto* t = new AvahiTimeout{new QTimer, callback, userdata};
  t->timer->setSingleShot(true);
  QObject::connect(t->timer, &QTimer::timeout, t->timer, [t] { t->callback(t, t->userdata); });
  timeoutUpdate(t, when);
  return t;
}

void timeoutFree(AvahiTimeout* t) {
  t->timer->stop();
  t->timer->deleteLater();
  delete t;
}

}  // namespace

AvahiQtPoll::AvahiQtPoll() {
  api_.userdata = this;
  api_.watch_new = watchNew;
  api_.watch_update = watchUpdate;
  api_.watch_get_events = watchGetEvents;
  api_.watch_free = watchFree;
  api_.timeout_new = timeoutNew;
  api_.timeout_update = timeoutUpdate;
  api_.timeout_free = timeoutFree;
}
