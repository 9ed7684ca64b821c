// The password gate: the login page, wrong and right passwords, per-browser sessions,
// form-encoded passwords, and the logo that shows before anyone has logged in.
#include <QRegularExpression>
#include <chrono>

#include "ExpectedText.h"
#include "WebRemoteFixture.h"
#include "app/ModMain.h"
#include "app/ServerWindowState.h"
#include "pages/PageWrappers.h"
#include "server/LoginThrottle.h"
#include "server/Sessions.h"
#include "support/LogLines.h"

namespace {

// Every test here starts with the password gate on ("Secret") and the player's show reply in
// place; some tests change or clear the password.
class WebRemoteLogin : public WebRemoteFixture {
 protected:
  void SetUp() override {
    WebRemoteFixture::SetUp();
    modMain.password = "Secret";
    // Same reply as the host-check test; admitted() looks for its artist "A".
    player->setReply("itunes", "show", "A%@B%@C%@D%@1999%@0:01 / 1:00%@Library%@1%@%@");
  }

  // Logs in with the encoded value and returns the session's cookie header line.
  QByteArray logIn(const QByteArray& encodedPassword) {
    const QByteArray response = postLogin(encodedPassword);
    // The token is 64 lowercase hex digits, the lifetime 2592000 seconds (30 days), and over plain
    // HTTP the cookie carries no Secure flag.
    static const QRegularExpression cookieLine(
        "\r\n(Set-Cookie: qvsession=([0-9a-f]{64}); Path=/; Max-Age=2592000; HttpOnly; SameSite=Strict)\r\n");
    const QRegularExpressionMatch match = cookieLine.match(QString::fromLatin1(response));
    // EXPECT rather than ASSERT because the helper returns a value; the empty result lets callers
    // stop with ASSERT_FALSE(isEmpty()).
    EXPECT_TRUE(match.hasMatch()) << response.left(300).constData();
    if (!match.hasMatch()) return {};
    // The whole response is compared, with the cookie line as its extra header and a greeting of a
    // moment within the request.
    expectResponse(response, [&](const Moment& m) {
      return html(PlainResponse(greeting(m) + expected::loggedInControlBar()), match.captured(1).toLatin1());
    });
    // Group 2 is the bare token; the returned line ends in CR LF so it can be passed straight on
    // as extra headers.
    return "Cookie: qvsession=" + match.captured(2).toLatin1() + "\r\n";
  }

  // True only when /show reaches the player's reply; the login page never contains it.
  bool admitted(const QByteArray& cookie) { return get("/show", cookie).contains("<td>Artist:</td><td>A</td>"); }

  const QByteArray loginPage = html(expected::loginPage());
};

// Before any login even a settings change is answered with the login page and changes nothing.
TEST_F(WebRemoteLogin, EveryRequestGetsTheLoginPageUntilAPasswordIsPosted) {
  EXPECT_EQ(get("/show"), loginPage);
  EXPECT_EQ(get("/setprefs?webinterface=fancy"), loginPage);
  EXPECT_EQ(player->calls(), QStringList());
  EXPECT_FALSE(modMain.blfancy);
}

// The logo is exempt from the gate; the exact response, cache header included, is compared.
TEST_F(WebRemoteLogin, TheLogoIsServedBeforeLogin) {
  EXPECT_EQ(get("/ilogo.gif"), "HTTP/1.1 200 OK\r\nServer: Quaverly\r\nConnection: close\r\n"
                               "Cache-Control: max-age=86400, must-revalidate\r\nContent-Type: image/gif\r\n"
                               "Content-Length:" + QByteArray::number(window1.slogo.size()) + "\r\n\r\n" +
                               window1.slogo);
  // Guards against an empty logo making the comparison above trivial.
  EXPECT_FALSE(window1.slogo.isEmpty());
}

TEST_F(WebRemoteLogin, AWrongPasswordGetsTheLoginPageAgain) {
  EXPECT_EQ(postLogin("Secrets"), loginPage);
  EXPECT_EQ(postLogin(""), loginPage);
  EXPECT_EQ(get("/show"), loginPage);
}

// "sECRET" plus an encoded CR LF logs in for "Secret": case is ignored and the trailing line break
// is dropped.
TEST_F(WebRemoteLogin, TheRightPasswordAdmitsOnlyTheBrowserThatSentIt) {
  const QByteArray cookie = logIn("sECRET%0D%0A");
  ASSERT_FALSE(cookie.isEmpty());
  EXPECT_TRUE(admitted(cookie));
  // Unknown tokens fail even when well formed; 367 sends 64 'a' digits.
  EXPECT_EQ(get("/show"), loginPage) << "a second browser without the cookie";
  EXPECT_EQ(get("/show", "Cookie: qvsession=" + QByteArray(64, 'a') + "\r\n"), loginPage);
  // mid(8) drops "Cookie: ", so the header becomes "Cookie: theme=dark; qvsession=<token>": the
  // session cookie is found among others.
  EXPECT_TRUE(admitted("Cookie: theme=dark; " + cookie.mid(8)));
}

// Two logins give two tokens, and both stay valid at once.
TEST_F(WebRemoteLogin, EachLoginOpensItsOwnSession) {
  const QByteArray first = logIn("Secret");
  const QByteArray second = logIn("Secret");
  EXPECT_NE(first, second);
  EXPECT_TRUE(admitted(first));
  EXPECT_TRUE(admitted(second));
}

// Changing the password drops every session; setting it back does not bring them back.
TEST_F(WebRemoteLogin, ChangingThePasswordDropsTheSessions) {
  const QByteArray cookie = logIn("Secret");
  modMain.password = "Other";
  EXPECT_EQ(get("/show", cookie), loginPage);
  modMain.password = "Secret";
  EXPECT_EQ(get("/show", cookie), loginPage) << "a dropped session stays dropped";
}

// A cookie in use gets its full lifetime again on the first use a day, on a page or in
// the API, so a browser never forgets it while its session lasts.
TEST_F(WebRemoteLogin, TheCookieIsRenewedOnTheFirstUseADay) {
  const QByteArray phone = logIn("Secret");
  // phone.trimmed().mid(8) is "qvsession=<token>": a renewal resends the same token with its full
  // attributes.
  const QByteArray renewal = "\r\nSet-Cookie: " + phone.trimmed().mid(8) + "; Path=/; Max-Age=2592000; HttpOnly; SameSite=Strict\r\n";
  auto later = Sessions::Clock::now();
  // The clock reads the local later by reference, so each advance below moves the server's time.
  core->handler.sessions().setClock([&later] { return later; });
  const auto stateAnswer = [&] { return request("GET /api/v1/state HTTP/1.1\r\nHost: 127.0.0.1\r\n" + phone + "\r\n"); };

  // Within the first day nothing is resent, because the login already sent the cookie.
  EXPECT_FALSE(get("/show", phone).contains("Set-Cookie")) << "sent at the login";
  // 25 hours is more than a day since the cookie was last sent.
  later += std::chrono::hours(25);
  const QByteArray renewedPage = get("/show", phone);
  EXPECT_TRUE(renewedPage.contains(renewal)) << renewedPage.left(400).constData();
  EXPECT_TRUE(renewedPage.contains("<td>Artist:</td><td>A</td>"));
  EXPECT_FALSE(get("/show", phone).contains("Set-Cookie")) << "once a day";
  // The page renewal counts for the API too: the same day brings no second renewal through the
  // API.
  EXPECT_FALSE(stateAnswer().contains("Set-Cookie"));
  // Another 25 hours on, the first use is through the API, and the API answer carries the renewal.
  later += std::chrono::hours(25);
  const QByteArray renewedState = stateAnswer();
  EXPECT_TRUE(renewedState.startsWith("HTTP/1.1 200 OK\r\n")) << renewedState.constData();
  EXPECT_TRUE(renewedState.contains(renewal)) << renewedState.constData();
  EXPECT_FALSE(get("/show", phone).contains("Set-Cookie"));
  // Puts the real clock back so the sessions do not keep a clock that refers to the local later
  // after the test returns.
  core->handler.sessions().setClock([] { return Sessions::Clock::now(); });
}

// The logout ends this browser's session only, and tells it to forget its cookie.
TEST_F(WebRemoteLogin, ALogoutEndsThatSessionOnly) {
  const QByteArray phone = logIn("Secret");
  const QByteArray laptop = logIn("Secret");
  // A GET and a POST both log out; the answer is the login page with an empty cookie that expires
  // at once.
  EXPECT_EQ(get("/logout", phone),
            html(expected::loginPage(), "Set-Cookie: qvsession=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict"));
  EXPECT_EQ(get("/show", phone), loginPage);
  EXPECT_TRUE(admitted(laptop));
  EXPECT_EQ(request("POST /logout HTTP/1.1\r\nHost: 127.0.0.1\r\n" + laptop + "Content-Length: 0\r\n\r\n"),
            html(expected::loginPage(), "Set-Cookie: qvsession=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict"));
  EXPECT_EQ(get("/show", laptop), loginPage);
}

TEST_F(WebRemoteLogin, AFormEncodedPasswordWithBlanksAndSymbolsIsDecoded) {
  // Blank, ampersand, equals sign, percent sign, plus sign and a non-ASCII letter: each one has a
  // special meaning in a form or needs encoding.
  modMain.password = QString::fromUtf8("Open Sesame & co=1% +\u00fc");
  // Form-decoded, "+" is a blank, %26 "&", %3D "=", %25 "%", %2B "+", and %C3%BC the UTF-8 bytes
  // of "ü", giving exactly the password.
  ASSERT_FALSE(logIn("Open+Sesame+%26+co%3D1%25+%2B%C3%BC").isEmpty());
  // Read as form encoding the raw text splits at "&" and turns "+" into a blank, so it cannot
  // equal the password.
  EXPECT_EQ(postLogin("Open Sesame & co=1% +\xc3\xbc"), loginPage) << "the raw text is not the password";
}

TEST_F(WebRemoteLogin, OnlyTheFirst255CharactersArePosted) {
  modMain.password = QString(255, 'k');
  // 255 'k' followed by "zzz" matches a password of 255 'k', so the characters after the 255th are
  // dropped before the compare.
  ASSERT_FALSE(logIn(QByteArray(255, 'k') + "zzz").isEmpty());
}

// Password guessing is slowed per address; 127.0.0.2 reaches the server on 127.0.0.1.
TEST_F(WebRemoteLogin, FiveFailedLoginsPauseTheLoginsOfThatAddressForAMinute) {
  using namespace std::chrono_literals;
  LoginThrottle::Clock::time_point now = LoginThrottle::Clock::now();
  // The lambda reads now by reference, so advancing now moves the throttle's time.
  core->handler.loginThrottle().setClock([&] { return now; });
  const QHostAddress guesser("127.0.0.2");
  const QString pauseLine = "5 failed logins from 127.0.0.2: its logins are not checked for the next 60 seconds";

  for (int i = 0; i < 4; ++i) EXPECT_EQ(postLogin("Wrong", {}, guesser), loginPage);
  EXPECT_FALSE(qvtest::logMessages().contains(pauseLine)) << "four failures are not enough";
  // The fifth failure in a row logs the pause exactly once.
  EXPECT_EQ(postLogin("Wrong", {}, guesser), loginPage);
  EXPECT_EQ(qvtest::logMessages().count(pauseLine), 1);

  // 59 seconds into the 60-second pause, the right password is still refused without being
  // checked.
  now += 59s;
  EXPECT_EQ(postLogin("Secret", {}, guesser), loginPage) << "the right password is not even checked";
  EXPECT_FALSE(logIn("Secret").isEmpty()) << "another address logs in as before";

  // 61 seconds after the fifth failure the pause is over, and no second pause line is logged.
  now += 2s;
  EXPECT_TRUE(postLogin("Secret", {}, guesser).contains("\r\nSet-Cookie: qvsession="));
  EXPECT_EQ(qvtest::logMessages().count(pauseLine), 1);
}

// Behind a trusted proxy each forwarded client is counted by itself; from a client that
// is no trusted proxy, a forwarded address changes nothing.
TEST_F(WebRemoteLogin, FailuresAreCountedPerForwardedClientOnlyBehindATrustedProxy) {
  modMain.TrustedProxies = "127.0.0.5";
  const QHostAddress proxy("127.0.0.5"), spoofer("127.0.0.2");
  const QByteArray first = "X-Forwarded-For: 192.0.2.1\r\n", second = "X-Forwarded-For: 192.0.2.2\r\n";
  const auto pauseLine = [](const char* address) {
    return "5 failed logins from " + QString(address) + ": its logins are not checked for the next 60 seconds";
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(postLogin("Wrong", first, proxy), loginPage);
    EXPECT_EQ(postLogin("Wrong", second, proxy), loginPage);
    EXPECT_EQ(postLogin("Wrong", first, spoofer), loginPage);
  }
  EXPECT_EQ(qvtest::logMessages().filter("failed logins"), QStringList());
  EXPECT_EQ(postLogin("Wrong", first, proxy), loginPage);
  EXPECT_EQ(postLogin("Wrong", first, spoofer), loginPage);
  EXPECT_EQ(qvtest::logMessages().filter("failed logins"), QStringList({pauseLine("192.0.2.1"), pauseLine("127.0.0.2")}));

  EXPECT_EQ(postLogin("Secret", first, proxy), loginPage) << "the paused client is not checked";
  EXPECT_TRUE(postLogin("Secret", second, proxy).contains("\r\nSet-Cookie: qvsession="))
      << "the other client behind the same proxy logs in";
  EXPECT_EQ(postLogin("Secret", "X-Forwarded-For: 192.0.2.3\r\n", spoofer), loginPage)
      << "a forwarded address does not lift the sender's pause";
}

TEST_F(WebRemoteLogin, FailuresFurtherApartThanTenMinutesDoNotPause) {
  using namespace std::chrono_literals;
  LoginThrottle::Clock::time_point now = LoginThrottle::Clock::now();
  core->handler.loginThrottle().setClock([&] { return now; });
  for (int i = 0; i < 4; ++i) EXPECT_EQ(postLogin("Wrong"), loginPage);
  // At exactly 10 minutes the first four failures already no longer count, so the fifth pauses
  // nothing.
  now += 10min;
  EXPECT_EQ(postLogin("Wrong"), loginPage);
  EXPECT_FALSE(logIn("Secret").isEmpty());
}

// Four guesses from each of five addresses pause none of them, but space everyone's
// checks: the owner's right password a moment later is not checked, a second later it is.
TEST_F(WebRemoteLogin, TwentyFailuresFromAnywhereSpaceEveryonesChecks) {
  using namespace std::chrono_literals;
  LoginThrottle::Clock::time_point now = LoginThrottle::Clock::now();
  core->handler.loginThrottle().setClock([&] { return now; });
  const QString spacingLine = "20 failed logins within 10 minutes: password checks are spaced 1 second apart "
                              "until 10 minutes pass without a failure";
  // Five addresses with four failures each make 20 failures, one second apart, all within 10
  // minutes, and no address reaches five.
  for (int host = 2; host <= 6; ++host)
    for (int guess = 0; guess < 4; ++guess) {
      now += 1s;
      EXPECT_EQ(postLogin("Wrong", {}, QHostAddress("127.0.0." + QString::number(host))), loginPage);
    }
  EXPECT_EQ(qvtest::logMessages().filter("failed logins").join("\n"), spacingLine);

  EXPECT_EQ(postLogin("Secret"), loginPage) << "checked too soon after the last";
  now += 1s;
  EXPECT_FALSE(logIn("Secret").isEmpty());
}

TEST_F(WebRemoteLogin, WithoutAPasswordThereIsNoGate) {
  modMain.password.clear();
  // With an empty password /show is answered without any cookie.
  EXPECT_TRUE(admitted({}));
}

}  // namespace
