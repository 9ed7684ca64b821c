// The web remote over the listener's own HTTPS: the request's scheme is https for the
// origin check, and the login's session cookie is Secure.
#include <QRegularExpression>

#include "ExpectedText.h"
#include "WebRemoteFixture.h"
#include "app/ModMain.h"
#include "pages/PageWrappers.h"
#include "support/LogLines.h"
#include "support/TestSupport.h"
#include "support/TlsSupport.h"

namespace {

class WebRemoteHttps : public WebRemoteFixture {
 protected:
  void SetUp() override {
    WebRemoteFixture::SetUp();
    qvtest::serveWithTestCertificates(certificates_);
    ASSERT_EQ(certificates_.error, "");
    modMain.password = "Secret";
    ASSERT_TRUE(core->server.RestartServer());
    qvtest::clearLog();
  }

  QByteArray postLogin(const QByteArray& origin) {
    const QByteArray body = "password=Secret";
    const QByteArray host = "127.0.0.1:" + QByteArray::number(port);
    return qvtest::tlsExchange(port,
                               "POST /login HTTP/1.1\r\nHost: " + host + "\r\nOrigin: " + origin + "://" + host +
                                   "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                   QByteArray::number(body.size()) + "\r\n\r\n" + body,
                               certificates_.authority());
  }

  qvtest::TestCertificates certificates_;
};

TEST_F(WebRemoteHttps, ALoginFromTheHttpsOriginGetsASecureCookie) {
  const QDateTime before = QDateTime::currentDateTime();
  const QByteArray response = postLogin("https");
  const QDateTime after = QDateTime::currentDateTime();
  static const QRegularExpression cookieLine(
      "\r\n(Set-Cookie: qvsession=[0-9a-f]{64}; Path=/; Max-Age=2592000; Secure; HttpOnly; SameSite=Strict)\r\n");
  const QRegularExpressionMatch match = cookieLine.match(QString::fromLatin1(response));
  ASSERT_TRUE(match.hasMatch()) << response.left(400).constData();
  // The page greets with the time of day: one of the seconds the exchange took.
  QByteArray expected;
  for (qint64 s = before.toSecsSinceEpoch(); s <= after.toSecsSinceEpoch() && expected != response; ++s)
    expected = html(PlainResponse(greeting({logTimeText(QDateTime::fromSecsSinceEpoch(s)), {}}) + expected::loggedInControlBar()),
                    match.captured(1).toLatin1());
  EXPECT_EQ(response, expected);
}

// The same page posting from http:// is another origin than this https:// listener.
TEST_F(WebRemoteHttps, ALoginFromTheHttpOriginIsRefused) {
  const QString origin = "http://127.0.0.1:" + QString::number(port);
  const QByteArray response = postLogin("http");
  EXPECT_FALSE(response.contains("Set-Cookie")) << response.left(400).constData();
  ASSERT_TRUE(qvtest::waitUntil([] { return qvtest::logMessages().size() >= 3; }));
  EXPECT_EQ(qvtest::logMessages().mid(0, 3),
            QStringList({"Client connected", "Received request",
                         "Refused a request from another site, " + origin + " (Origin header)"}));
}

}  // namespace
