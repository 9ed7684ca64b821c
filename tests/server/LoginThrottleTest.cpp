// The login throttle: failures counted per address (an IPv6 address with its /64), and
// for everyone once many addresses have failed.
#include <gtest/gtest.h>

#include <chrono>

#include "server/LoginThrottle.h"

namespace {

using namespace std::chrono_literals;
using Check = LoginThrottle::Check;

class LoginThrottleTest : public ::testing::Test {
 protected:
  void SetUp() override { throttle.setClock([this] { return now; }); }

  // A wrong password from the address, checked when the throttle allows it; the log
  // lines it started.
  QStringList fail(const QString& address) {
    EXPECT_EQ(throttle.check(address), Check::Allowed) << address.toStdString();
    return throttle.recordFailure(address);
  }

  LoginThrottle throttle;
  LoginThrottle::Clock::time_point now = LoginThrottle::Clock::now();
};

struct CountedCase {
  const char* address;
  const char* counted;
};

// What each address is counted as.
TEST_F(LoginThrottleTest, AnIpv6AddressCountsWithItsNetwork) {
  const CountedCase cases[] = {
      {"192.168.1.20", "192.168.1.20"},
      {"::ffff:192.168.1.20", "::ffff:192.168.1.20"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"::1", "::/64"},
      {"fe80::1%eth0", "fe80::/64"},
  };
  for (const CountedCase& c : cases)
    EXPECT_EQ(LoginThrottle::counted(c.address), QString(c.counted)) << c.address;
}

// Five addresses of one /64 are one guesser; the next /64 is not.
TEST_F(LoginThrottleTest, FiveFailuresFromOneNetworkPauseIt) {
  QStringList lines;
  for (int i = 1; i <= 5; ++i) lines += fail("2001:db8:1:2::" + QString::number(i, 16));
  EXPECT_EQ(lines, QStringList{"5 failed logins from 2001:db8:1:2::/64: its logins are not checked for the next 60 seconds"});
  EXPECT_EQ(throttle.check("2001:db8:1:2:ffff::9"), Check::Paused);
  EXPECT_EQ(throttle.check("2001:db8:1:3::1"), Check::Allowed);
  now += 61s;
  EXPECT_EQ(throttle.check("2001:db8:1:2::1"), Check::Allowed);
}

// 40 addresses with 4 guesses each: no address is paused, but after the 20th failure
// every check, a right password's too, waits a second after the last.
TEST_F(LoginThrottleTest, TwentyFailuresFromAnywhereSpaceEveryonesChecks) {
  QStringList lines;
  int checked = 0;
  for (int guess = 0; guess < 4; ++guess) {
    for (int host = 1; host <= 40; ++host) {
      const QString address = "10.0.0." + QString::number(host);
      const Check check = throttle.check(address);
      EXPECT_NE(check, Check::Paused) << address.toStdString();
      if (check != Check::Allowed) continue;
      ++checked;
      lines += throttle.recordFailure(address);
    }
  }
  EXPECT_EQ(checked, 20) << "checked at the same moment, only the first 20 are";
  EXPECT_EQ(lines, QStringList{"20 failed logins within 10 minutes: password checks are spaced 1 second apart "
                               "until 10 minutes pass without a failure"});
  EXPECT_EQ(throttle.check("192.168.1.20"), Check::Spaced) << "the owner's phone too";

  now += 1s;
  EXPECT_EQ(throttle.check("192.168.1.20"), Check::Allowed);
  EXPECT_EQ(throttle.check("10.0.0.1"), Check::Spaced);
  now += 999ms;
  EXPECT_EQ(throttle.check("10.0.0.1"), Check::Spaced);
  now += 1ms;
  EXPECT_TRUE(fail("10.0.0.1").isEmpty()) << "one line when the spacing starts, not at each failure";

  // Ten minutes after the last failure the checks are free again.
  now += 10min;
  EXPECT_EQ(throttle.check("10.0.0.2"), Check::Allowed);
  EXPECT_EQ(throttle.check("10.0.0.3"), Check::Allowed);
  // And it takes another 20 failures to space them again.
  for (int host = 1; host <= 19; ++host) EXPECT_TRUE(fail("10.0.1." + QString::number(host)).isEmpty());
  EXPECT_EQ(fail("10.0.1.20").size(), 1);
}

// Twenty failures spread over more than ten minutes do not space anything.
TEST_F(LoginThrottleTest, FailuresSpreadOverMoreThanTheWindowDoNotSpace) {
  for (int host = 1; host <= 40; ++host) {
    EXPECT_TRUE(fail("10.0.0." + QString::number(host)).isEmpty()) << host;
    now += 32s;  // any 20 of them span 608 s
  }
  EXPECT_EQ(throttle.check("10.0.0.1"), Check::Allowed);
  EXPECT_EQ(throttle.check("10.0.0.2"), Check::Allowed);
}

}  // namespace
