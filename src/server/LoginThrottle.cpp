/*
 * Throttles password checks in two ways. Each address, or each IPv6 /64 network, that fails
 * kMaxFailures times within kWindow has its logins paused for kPause. Once kMaxFailuresEverywhere
 * failures from anywhere fall within kWindow, every check is spaced kSpacing apart until kWindow
 * passes without a failure. check reads this state and recordFailure updates it.
 */
#include "server/LoginThrottle.h"

#include <QHostAddress>

QString LoginThrottle::counted(const QString& address) {
  const QHostAddress host(address);
  bool mapped = false;
  host.toIPv4Address(&mapped);  // ::ffff:a.b.c.d is an IPv4 client
  // IPv6 clients count by /64, so that one host cycling its addresses shares one record:
  // 2001:db8::1:2 becomes "2001:db8::/64".
  if (host.protocol() != QAbstractSocket::IPv6Protocol || mapped) return address;
  Q_IPV6ADDR network = host.toIPv6Address();
  for (int i = 8; i < 16; ++i) network[i] = 0;
  return QHostAddress(network).toString() + "/64";
}

bool LoginThrottle::spacing(Clock::time_point now) const {
  return spacing_ && !failuresEverywhere_.isEmpty() && now - failuresEverywhere_.last() < kWindow;
}

LoginThrottle::Check LoginThrottle::check(const QString& address) {
  const Clock::time_point now = now_();
  const auto found = records_.constFind(counted(address));
  if (found != records_.constEnd() && now < found->pausedUntil) return Check::Paused;
  // lastCheck_ moves only on an allowed check, so refused attempts do not push the next allowed
  // one further away.
  if (spacing(now) && lastCheck_ && now - *lastCheck_ < kSpacing) return Check::Spaced;
  lastCheck_ = now;
  return Check::Allowed;
}

QStringList LoginThrottle::recordFailure(const QString& address) {
  const Clock::time_point now = now_();
  forgetOld(now);
  QStringList started;
  const QString key = counted(address);
  Record& record = records_[key];
  record.failures.append(now);
  if (record.failures.size() >= kMaxFailures) {
    record.failures.clear();
    record.pausedUntil = now + kPause;
    started << QString::number(kMaxFailures) + " failed logins from " + key +
                   ": its logins are not checked for the next " + QString::number(kPause.count()) + " seconds";
  }
  // A spacing period whose window has lapsed ends before this failure is counted, so the check
  // below can start a new one.
  if (!spacing(now)) spacing_ = false;
  failuresEverywhere_.append(now);
  if (failuresEverywhere_.size() > kMaxFailuresEverywhere) failuresEverywhere_.removeFirst();
  // Only the latest kMaxFailuresEverywhere times are kept, so a full list whose oldest entry is
  // within kWindow means that many failures in that span.
  if (!spacing_ && failuresEverywhere_.size() == kMaxFailuresEverywhere &&
      now - failuresEverywhere_.first() < kWindow) {
    spacing_ = true;
    started << QString::number(kMaxFailuresEverywhere) + " failed logins within " +
                   QString::number(kWindow.count()) + " minutes: password checks are spaced " +
                   QString::number(kSpacing.count()) + " second apart until " + QString::number(kWindow.count()) +
                   " minutes pass without a failure";
  }
  return started;
}

// Keeps the table as small as the recent failures, however many addresses have tried.
void LoginThrottle::forgetOld(Clock::time_point now) {
  for (auto it = records_.begin(); it != records_.end();) {
    while (!it->failures.isEmpty() && now - it->failures.first() >= kWindow) it->failures.removeFirst();
    // A record is kept only while it has recent failures or a pause still running.
    if (it->failures.isEmpty() && now >= it->pausedUntil)
      it = records_.erase(it);
    else
      ++it;
  }
}
