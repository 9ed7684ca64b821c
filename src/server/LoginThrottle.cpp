#include "server/LoginThrottle.h"

bool LoginThrottle::paused(const QString& address) {
  const auto found = records_.constFind(address);
  return found != records_.constEnd() && now_() < found->pausedUntil;
}

bool LoginThrottle::recordFailure(const QString& address) {
  const Clock::time_point now = now_();
  forgetOld(now);
  Record& record = records_[address];
  record.failures.append(now);
  if (record.failures.size() < kMaxFailures) return false;
  record.failures.clear();
  record.pausedUntil = now + kPause;
  return true;
}

// Keeps the table as small as the recent failures, however many addresses have tried.
void LoginThrottle::forgetOld(Clock::time_point now) {
  for (auto it = records_.begin(); it != records_.end();) {
    while (!it->failures.isEmpty() && now - it->failures.first() >= kWindow) it->failures.removeFirst();
    if (it->failures.isEmpty() && now >= it->pausedUntil)
      it = records_.erase(it);
    else
      ++it;
  }
}
