/*
 * Gives each web remote test a fresh temporary resources folder, a fake player, built pages and a
 * server running on a free local port, and tears all of it down afterwards. `request` sends raw
 * bytes and checks that any Content-Length header equals the body it arrived with. It also records
 * the time before and after each exchange, so `expectResponse` can match a page that prints the
 * time by trying every second in that span. `html`, `greeting` and `normalPage` build the expected
 * responses.
 */
#include "WebRemoteFixture.h"

#include <QFile>

#include "ExpectedText.h"
#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "app/ServerWindowState.h"
#include "pages/FancyFrame.h"
#include "pages/PageWrappers.h"
#include "pages/Pictures.h"
#include "player/Scripts.h"
#include "pages/PrefsForm.h"
#include "support/LogLines.h"
#include "support/TestSupport.h"

void WebRemoteFixture::SetUp() {
  resetModMain();
  resetServerWindowState();
  qvtest::clearLog();
  dir = std::make_unique<QTemporaryDir>();
  ASSERT_TRUE(dir->isValid());
  player = std::make_unique<FakePlayer>(dir->path(), QStringLiteral(QV_BUILD_DIR "/images"));
  paths::setResourcesFolder(dir->path());
  // Removes album art left by a test before, so none is served by mistake.
  for (const char* art : {"wbfittemp.png", "wbfittemp.jpg"}) QFile::remove(albumArtPath(art));
  modMain.blPlain = true;
  LoadImages();
  SetHTML();
  SetPrefsHTML();
  // The player is stopped both before and after, so no state crosses tests.
  stopServedPlayer();  // nothing the player said in the test before is remembered
  core = std::make_unique<ServerCore>();
  modMain.ipaddress = "127.0.0.1";
  modMain.listenport = qvtest::freePort();
  port = quint16(modMain.listenport);
  core->server.bbStart_Action();
  ASSERT_EQ(modMain.ServerStatus, "Running");
  // Clearing again drops the start-up lines, so each test sees only its own.
  qvtest::clearLog();
}

void WebRemoteFixture::TearDown() {
  // The server is stopped before its core is destroyed.
  core->server.bbStop_Action();
  core.reset();
  stopServedPlayer();
  paths::setResourcesFolder({});
}

QString WebRemoteFixture::albumArtPath(const QString& name) const { return paths::tempItemsFolder() + "/" + name; }

QByteArray WebRemoteFixture::request(const QByteArray& raw, const QHostAddress& source) {
  // `before_` and `after_` bracket the exchange for `expectResponse`.
  before_ = QDateTime::currentDateTime();
  const QByteArray response = qvtest::exchange(port, raw, 5000, source);
  after_ = QDateTime::currentDateTime();
  const qsizetype headerEnd = response.indexOf("\r\n\r\n");
  const qsizetype lengthAt = response.indexOf("\r\nContent-Length:");
  // The check runs only when Content-Length sits in the header block.
  if (headerEnd >= 0 && lengthAt >= 0 && lengthAt < headerEnd) {
    // 17 is the length of "\r\nContent-Length:".
    const qsizetype valueAt = lengthAt + 17;
    const QByteArray value = response.mid(valueAt, response.indexOf("\r\n", valueAt) - valueAt);
    // The body is what follows the 4 bytes of "\r\n\r\n"; with 100 bytes and the header ending at
    // 60, the value must be 36.
    EXPECT_EQ(value.toLongLong(), response.size() - headerEnd - 4) << "Content-Length of " << raw.left(60).constData();
  }
  return response;
}

QByteArray WebRemoteFixture::get(const QString& target, const QByteArray& extraHeaders) {
  // Each extra header must end in CRLF; the final CRLF closes the header block.
  return request("GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders + "\r\n");
}

QByteArray WebRemoteFixture::postLogin(const QByteArray& encodedPassword, const QByteArray& extraHeaders,
                                       const QHostAddress& source) {
  // The password arrives already URL-encoded, and Content-Length is counted from the finished
  // body.
  const QByteArray body = "password=" + encodedPassword;
  return request("POST /login HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\n" +
                 extraHeaders + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body,
                 source);
}

void WebRemoteFixture::expectResponse(const QByteArray& actual,
                                      const std::function<QByteArray(const Moment&)>& build) {
  QByteArray last;
  // Tries every whole second between sending and receiving and returns on the first match.
  // Otherwise the failure shows the candidate for the last second.
  for (qint64 s = before_.toSecsSinceEpoch(); s <= after_.toSecsSinceEpoch(); ++s) {
    const QDateTime when = QDateTime::fromSecsSinceEpoch(s);
    last = build({logTimeText(when), QString::number(s)});
    if (last == actual) return;
  }
  EXPECT_EQ(actual.toStdString(), last.toStdString());
}

QByteArray html(const QByteArray& page, const QByteArray& extraHeaderLine) {
  QByteArray header = "HTTP/1.1 200 OK\r\nServer: Quaverly\r\nContent-Type: text/html\r\n";
  if (!extraHeaderLine.isEmpty()) header += extraHeaderLine + "\r\n";
  // "Content-Length:" has no space after the colon, as the server writes it.
  return header + "Content-Length:" + QByteArray::number(page.size()) + "\r\n\r\n" + page;
}

QByteArray html(const QString& asciiPage, const QByteArray& extraHeaderLine) {
  // Latin-1 conversion keeps only ASCII text unchanged, so the page must be ASCII.
  return html(asciiPage.toLatin1(), extraHeaderLine);
}

QString greeting(const Moment& m) {
  return "Hello music fan from 127.0.0.1, it's " + m.time + "<BR><BR>";
}

QByteArray normalPage(const QString& reply, const Moment& m) {
  return html(PlainResponse(greeting(m) + reply + "<br><br>" + expected::kControlBar));
}
