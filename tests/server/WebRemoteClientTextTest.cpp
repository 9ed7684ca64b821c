// What clients send reaches the log and the server window: the log keeps no control
// character of it (a terminal follows the log), and the window's request field hides
// the password and the cookies (anyone passing the screen reads it).
#include "WebRemoteFixture.h"
#include "app/ModMain.h"
#include "support/LogLines.h"
#include "support/TestSupport.h"

namespace {

class WebRemoteClientText : public WebRemoteFixture {
 protected:
  void SetUp() override {
    WebRemoteFixture::SetUp();
    // Gives the player a canned answer so a routed request for the show page can be answered.
    player->setReply("itunes", "show", "A%@B%@C%@D%@1999%@0:01 / 1:00%@Library%@1%@%@");
    // Each text sent by `requestRouted`, the request as the server window shows it, is collected
    // in `shown`.
    QObject::connect(&core->handler, &RequestHandler::requestRouted,
                     [this](const QString& text) { shown << text; });
  }
  QStringList shown;
};

TEST_F(WebRemoteClientText, AHostWithTerminalEscapesIsLoggedWithoutThem) {
  // The Host holds ESC and BEL sequences; the expected line keeps their printable characters and
  // lowercases the host, so "[2J" appears as "[2j".
  request("GET /next HTTP/1.1\r\nHost: \x1b[2J\x1b]0;owned\x07" "evil.example\x1b[0m\r\n\r\n");
  // The refusal is the third log line, so the test waits for at least three.
  ASSERT_TRUE(qvtest::waitUntil([] { return qvtest::logMessages().size() >= 3; }));
  EXPECT_EQ(qvtest::logMessages().at(2),
            "Refused a request for the host name [2j]0;ownedevil.example[0m: not an allowed host");
  // No line of the activity log may keep any control character.
  for (const QString& line : activityLog().lines())
    for (const QChar c : line) EXPECT_NE(c.category(), QChar::Other_Control) << line.toStdString();
}

TEST_F(WebRemoteClientText, EveryLogLineLosesItsControlCharacters) {
  Status(QStringLiteral(" \tone\x1b[31m two\r\nthree\x7f\u0085 "));
  // Outer space and tab are trimmed, and ESC, CR, LF, DEL and U+0085 are dropped, so
  // "two\r\nthree" becomes "twothree".
  EXPECT_EQ(qvtest::logMessages(), QStringList{"one[31m twothree"});
}

struct ShownCase {
  const char* name;
  const char* password;
  QByteArray request;
  QString shown;
};

// Prints only the case name, so a failure message does not dump the raw request.
void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.name; }

class ShownRequest : public WebRemoteClientText, public ::testing::WithParamInterface<ShownCase> {};

// The three bullets that stand in for each hidden value.
const QString dots = QStringLiteral("\u2022\u2022\u2022");

// Only the password value and every cookie value are replaced; other fields, the %26 escape, the
// "X: a=b" header and the stated Content-Length stay as sent. In JSON the whole string is hidden,
// escaped quote and backslash included.
const ShownCase kShown[] = {
    {"LoginForm", "Secret",
     "POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
     "Content-Length: 30\r\n\r\nother=1&password=Secret&x=2%26",
     "POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
     "Content-Length: 30\r\n\r\nother=1&password=" + dots + "&x=2%26"},
    {"Cookies", "", "GET /show HTTP/1.1\r\nHost: 127.0.0.1\r\ncookie: theme=dark; qvsession=0123abcd\r\nX: a=b\r\n\r\n",
     "GET /show HTTP/1.1\r\nHost: 127.0.0.1\r\ncookie: theme=" + dots + "; qvsession=" + dots + "\r\nX: a=b\r\n\r\n"},
    {"ApiLogin", "Secret",
     "POST /api/v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\n"
     "Content-Type: application/json\r\nContent-Length: 36\r\n\r\n{\"password\" : \"Se\\\"cr\\\\\", \"keep\": 1}",
     "POST /api/v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\n"
     "Content-Type: application/json\r\nContent-Length: 36\r\n\r\n{\"password\" : \"" + dots + "\", \"keep\": 1}"},
};

TEST_P(ShownRequest, HidesThePasswordAndTheCookies) {
  const ShownCase& c = GetParam();
  // The cookie case sets an empty password, so hiding the cookies does not depend on one being
  // set.
  modMain.password = c.password;
  request(c.request);
  ASSERT_TRUE(qvtest::waitUntil([this] { return !shown.isEmpty(); }));
  EXPECT_EQ(shown, QStringList{c.shown});
}

INSTANTIATE_TEST_SUITE_P(Requests, ShownRequest, ::testing::ValuesIn(kShown),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
