#pragma once
// Slows password guessing: after kMaxFailures failed logins from one address within
// kWindow, that address's logins are not checked for kPause. Other addresses are not
// affected.
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxFailures = 5;
  static constexpr std::chrono::minutes kWindow{10};
  static constexpr std::chrono::seconds kPause{60};

  // True while the address's logins are not checked.
  bool paused(const QString& address);
  // Counts a failed login; true when it starts a pause for the address.
  bool recordFailure(const QString& address);

  // Tests move time along.
  void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

 private:
  struct Record {
    QList<Clock::time_point> failures;  // within the window, oldest first
    Clock::time_point pausedUntil;
  };
  void forgetOld(Clock::time_point now);

  QHash<QString, Record> records_;
  std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
};
