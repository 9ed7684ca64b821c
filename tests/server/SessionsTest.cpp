// The session store: kept across a restart as hashes in a file of our own, ended by a
// logout, after 30 days unused, by 256 newer sessions, or by a password change.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <memory>

#include "app/ModMain.h"
#include "app/Paths.h"
#include "server/Sessions.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

class SessionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFile::remove(file());
    modMain.password = "Secret";
    restart();
  }
  void TearDown() override { modMain.password.clear(); }

  static QString file() { return paths::dataFile(Sessions::kFileName); }

  // Quaverly quits and starts again: the store is written and read anew.
  void restart() {
    sessions.reset();
    sessions = std::make_unique<Sessions>(file());
    sessions->setClock([this] { return now; });
  }

  // A login; the request a browser then sends with its cookie.
  http::Request logIn() {
    const QString line = sessions->open(requestWith({}));
    const qsizetype at = line.indexOf('=') + 1;
    return requestWith("Cookie: qvsession=" + line.mid(at, line.indexOf(';') - at));
  }

  static http::Request requestWith(const QString& cookie) {
    return http::parse(("GET /show HTTP/1.1\r\nHost: 127.0.0.1\r\n" + cookie + "\r\n\r\n").toLatin1(),
                       QStringLiteral("127.0.0.1"));
  }

  Sessions::Clock::time_point now = Sessions::Clock::now();
  std::unique_ptr<Sessions> sessions;
};

TEST_F(SessionsTest, ALoginLastsAcrossARestartAndTheFileHoldsNoToken) {
  const http::Request phone = logIn();
  const http::Request laptop = logIn();
  restart();
  EXPECT_TRUE(sessions->admits(phone));
  EXPECT_TRUE(sessions->admits(laptop));
  EXPECT_FALSE(sessions->admits(requestWith("Cookie: qvsession=" + QString(64, 'a'))));

  QFile stored(file());
  EXPECT_EQ(qvtest::modeOf(file()), 0600u);
  ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
  const QByteArray text = stored.readAll();
  EXPECT_EQ(text.count('\n'), 2);
  const QString token = phone.header(u"cookie")->mid(10);
  ASSERT_EQ(token.size(), 64);
  EXPECT_FALSE(text.contains(token.toLatin1()));
}

TEST_F(SessionsTest, ALogoutEndsThatSessionOnly) {
  const http::Request phone = logIn();
  const http::Request laptop = logIn();
  EXPECT_EQ(sessions->close(phone), "Set-Cookie: qvsession=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict");
  EXPECT_FALSE(sessions->admits(phone));
  restart();
  EXPECT_FALSE(sessions->admits(phone));
  EXPECT_TRUE(sessions->admits(laptop));
}

// Over HTTPS the cookie is marked Secure, whether it opens or ends a session.
TEST_F(SessionsTest, TheCookieIsSecureOverHttpsOnly) {
  struct Case {
    const char* scheme;
    const char* attributes;
  };
  for (const Case& c : {Case{"http", "HttpOnly; SameSite=Strict"}, Case{"https", "Secure; HttpOnly; SameSite=Strict"}}) {
    http::Request request = requestWith({});
    request.scheme = QString::fromLatin1(c.scheme);
    const QString opened = sessions->open(request);
    EXPECT_TRUE(QRegularExpression("^Set-Cookie: qvsession=[0-9a-f]{64}; Path=/; Max-Age=2592000; " +
                                   QRegularExpression::escape(c.attributes) + "$")
                    .match(opened)
                    .hasMatch())
        << opened.toStdString();
    EXPECT_EQ(sessions->close(request), "Set-Cookie: qvsession=; Path=/; Max-Age=0; " + QString(c.attributes));
  }
}

// Thirty days unused end a session; a use starts them again, also across a restart.
TEST_F(SessionsTest, ASessionEndsAfterThirtyDaysUnused) {
  const http::Request used = logIn();
  const http::Request unused = logIn();
  now += 29 * 24h;
  EXPECT_TRUE(sessions->admits(used));
  restart();
  now += 24h;
  EXPECT_TRUE(sessions->admits(used));
  EXPECT_FALSE(sessions->admits(unused));
  now += 30 * 24h - 1s;
  restart();
  EXPECT_TRUE(sessions->admits(used)) << "the use before the restart was kept";
  now += 30 * 24h;
  EXPECT_FALSE(sessions->admits(used));
}

// A cookie in use gets its full lifetime again, at most once a day: first use a day
// after the login, and the first use after a restart (when it was last sent is unknown).
TEST_F(SessionsTest, TheCookieIsRenewedOnTheFirstUseADay) {
  const http::Request phone = logIn();
  const QString renewed = "Set-Cookie: " + *phone.header(u"cookie") + "; Path=/; Max-Age=2592000; HttpOnly; SameSite=Strict";
  now += 23h;
  EXPECT_EQ(sessions->renewal(phone), "") << "sent at the login";
  now += 1h;
  EXPECT_EQ(sessions->renewal(phone), renewed);
  EXPECT_EQ(sessions->renewal(phone), "") << "once a day";
  now += 1h;
  restart();
  EXPECT_EQ(sessions->renewal(phone), renewed);
  EXPECT_EQ(sessions->renewal(phone), "");
  EXPECT_EQ(sessions->renewal(requestWith("Cookie: qvsession=" + QString(64, 'a'))), "") << "no such session";
  EXPECT_EQ(sessions->renewal(requestWith("")), "");
  sessions->close(phone);
  now += 25h;
  EXPECT_EQ(sessions->renewal(phone), "") << "ended";
}

// The 257th login pushes out the least recently used session.
TEST_F(SessionsTest, AtMost256SessionsLeastRecentlyUsedFirstOut) {
  std::vector<http::Request> browsers;
  for (int i = 0; i < Sessions::kMaxSessions; ++i) {
    now += 1s;
    browsers.push_back(logIn());
  }
  now += 1s;
  EXPECT_TRUE(sessions->admits(browsers[0])) << "the first is used again";
  const http::Request latest = logIn();
  EXPECT_EQ(sessions->count(), Sessions::kMaxSessions);
  EXPECT_TRUE(sessions->admits(browsers[0]));
  EXPECT_FALSE(sessions->admits(browsers[1]));
  EXPECT_TRUE(sessions->admits(browsers[2]));
  EXPECT_TRUE(sessions->admits(latest));
  restart();
  EXPECT_EQ(sessions->count(), Sessions::kMaxSessions);
}

// A new password ends every session, whether it changes while running or between runs.
TEST_F(SessionsTest, APasswordChangeEndsEverySession) {
  const http::Request first = logIn();
  modMain.password = "Other";
  EXPECT_FALSE(sessions->admits(first));
  const http::Request second = logIn();
  restart();
  modMain.password = "Third";
  EXPECT_FALSE(sessions->admits(second));
  modMain.password = "Other";
  EXPECT_FALSE(sessions->admits(second)) << "an ended session stays ended";
}

}  // namespace
