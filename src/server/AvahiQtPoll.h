#pragma once
// Avahi's client library on Qt's event loop: the AvahiPoll interface that libavahi-client
// drives its D-Bus connection with, made of socket notifiers for its watches and
// single-shot timers for its timeouts. The announcer then runs on the one event loop,
// with no thread and no loop of its own.
#include <avahi-common/watch.h>

class AvahiQtPoll {
 public:
  AvahiQtPoll();
  AvahiQtPoll(const AvahiQtPoll&) = delete;
  AvahiQtPoll& operator=(const AvahiQtPoll&) = delete;

  // For avahi_client_new; it must outlive every client made with it.
  const AvahiPoll* api() const { return &api_; }

 private:
  AvahiPoll api_{};
};
