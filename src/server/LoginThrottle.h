#pragma once
// Slows password guessing in two ways. Per address: after kMaxFailures failed logins from
// one address within kWindow, that address's logins are not checked for kPause; an IPv6
// address counts with its whole /64 network, which one client can fill with addresses.
// For everyone: after kMaxFailuresEverywhere failed logins within kWindow from any
// addresses, password checks are spaced at least kSpacing apart until kWindow passes
// without a failure.
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kMaxFailures = 5;
  static constexpr int kMaxFailuresEverywhere = 20;
  static constexpr std::chrono::minutes kWindow{10};
  static constexpr std::chrono::seconds kPause{60};
  static constexpr std::chrono::seconds kSpacing{1};

  enum class Check { Allowed, Paused, Spaced };
  // Whether a password from the address may be checked now; Allowed counts as a check.
  Check check(const QString& address);
  // Counts a failed login. Returns the log lines it starts: the address's pause, the
  // spacing for everyone.
  QStringList recordFailure(const QString& address);

  // What the address is counted as: itself, or for IPv6 its /64 ("2001:db8:1:2::/64").
  static QString counted(const QString& address);

  // Tests move time along.
  void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

 private:
  struct Record {
    QList<Clock::time_point> failures;  // within the window, oldest first
    Clock::time_point pausedUntil;
  };
  void forgetOld(Clock::time_point now);
  bool spacing(Clock::time_point now) const;

  QHash<QString, Record> records_;
  // The last kMaxFailuresEverywhere failures from anywhere, oldest first.
  QList<Clock::time_point> failuresEverywhere_;
  bool spacing_ = false;
  std::optional<Clock::time_point> lastCheck_;
  std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
};
