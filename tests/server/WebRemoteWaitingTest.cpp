// Requests that wait for the player, and those that need none, through a real listener
// in front of the fake player: nobody waits behind a slow player, identical reads share
// one call, a player that stops answering is answered for at once, and only the request
// line chooses a route.
#include <QRegularExpression>
#include <memory>
#include <vector>

#include "ExpectedText.h"
#include "WebRemoteFixture.h"
#include "app/ModMain.h"
#include "pages/PageWrappers.h"
#include "player/PlayerChannel.h"
#include "support/LogLines.h"
#include "support/TestSupport.h"

namespace {

const QByteArray kShowReply = "Ana Example%@First Song%@Blue Album%@Jazz%@1999%@1:02 / 3:04%@Library%@2001%@%@";
const QString kShow = QStringLiteral("itunes|show|x|x|itunes");

class WebRemoteWaiting : public WebRemoteFixture {
 protected:
  void SetUp() override {
    WebRemoteFixture::SetUp();
    PlayerChannel::instance().stop();  // nothing remembered from the test before
    player->setReply("itunes", "show", kShowReply);
  }
  void TearDown() override {
    for (const char* word : {"show", "state", "volup"}) player->release("itunes", word);
    PlayerChannel::instance().setTimeouts(PlayerChannel::kCallTimeoutMs, PlayerChannel::kProbeIntervalMs,
                                          PlayerChannel::kFirstPauseMs, PlayerChannel::kLongestPauseMs);
    WebRemoteFixture::TearDown();
  }

  std::unique_ptr<qvtest::PendingExchange> send(const QByteArray& target, const QByteArray& extra = {}) {
    return std::make_unique<qvtest::PendingExchange>(
        port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n");
  }
  int received() const { return int(qvtest::logMessages().count("Received request")); }
};

struct HeaderOrBodyCase {
  const char* name;
  QByteArray request;
};

class RouteWordsTest : public WebRemoteWaiting, public ::testing::WithParamInterface<HeaderOrBodyCase> {};

// A command word anywhere but in the request line does nothing: the greeting page, no
// player call.
TEST_P(RouteWordsTest, ACommandWordOutsideTheRequestLineSelectsNoRoute) {
  const QByteArray response = request(GetParam().request);
  expectResponse(response, [](const Moment& m) { return html(PlainResponse(greeting(m) + expected::kControlBar)); });
  EXPECT_EQ(player->calls(), QStringList());
  EXPECT_TRUE(qvtest::logMessages().contains("No valid command received"));
}

INSTANTIATE_TEST_SUITE_P(
    WebRemote, RouteWordsTest,
    ::testing::Values(
        HeaderOrBodyCase{"InABody", "POST /whatever HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 16\r\n\r\n"
                                    "GET /repeatall\r\n"},
        HeaderOrBodyCase{"InAHeader", "GET /favicon.ico HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Note: GET /shuffleon\r\n\r\n"},
        HeaderOrBodyCase{"InTheQuery", "GET /nothing?GET%20/volup=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"},
        HeaderOrBodyCase{"AnotherMethod", "POST /mute HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two pages and the API's state, all waiting for "show" at once, cause one "show" call.
TEST_F(WebRemoteWaiting, TwoPagesAndAnApiReadWaitingTogetherCauseOnePlayerCall) {
  player->hold("itunes", "show");
  // The API's request writes no line until it is answered; it is routed at once.
  int routed = 0;
  QObject::connect(&core->handler, &RequestHandler::requestRouted, [&routed] { ++routed; });
  auto first = send("/show");
  ASSERT_TRUE(qvtest::waitUntil([&] { return player->calls().size() == 1; }));
  auto second = send("/show");
  auto api = send("/api/v1/state");
  ASSERT_TRUE(qvtest::waitUntil([&] { return received() == 2 && routed == 1; }));
  player->release("itunes", "show");
  ASSERT_TRUE(qvtest::waitUntil([&] { return first->finished() && second->finished() && api->finished(); }, 10000));
  EXPECT_EQ(first->response().mid(first->response().indexOf("\r\n\r\n")),
            second->response().mid(second->response().indexOf("\r\n\r\n")));
  EXPECT_TRUE(first->response().contains("First Song"));
  EXPECT_TRUE(api->response().contains("\"title\":\"First Song\""));
  EXPECT_EQ(player->calls(),
            QStringList({kShow, "itunes|state|x|x|itunes", "itunes|currentsongid|x|x|itunes", "itunes|queue|0|0",
                         "itunes|capabilities"}));
}

// A read that comes after a command does not share the reply of one sent before it.
TEST_F(WebRemoteWaiting, AReadAfterACommandIsNotSharedWithOneBeforeIt) {
  player->hold("itunes", "show");
  auto before = send("/show");
  ASSERT_TRUE(qvtest::waitUntil([&] { return player->calls().size() == 1; }));
  auto command = send("/volup");
  ASSERT_TRUE(qvtest::waitUntil([&] { return received() == 2; }));
  player->release("itunes", "show");
  ASSERT_TRUE(qvtest::waitUntil([&] { return before->finished() && command->finished(); }, 10000));
  EXPECT_EQ(player->calls(), QStringList({kShow, "itunes|volup|x|x|itunes", kShow}));
}

// While a page waits for the player, pictures, the app's files and the login page are
// answered.
TEST_F(WebRemoteWaiting, WhatNeedsNoPlayerIsAnsweredWhileAPageWaitsForIt) {
  player->hold("itunes", "show");
  auto waiting = send("/show");
  ASSERT_TRUE(qvtest::waitUntil([&] { return player->calls().size() == 1; }));
  EXPECT_TRUE(get("/images/title.png").startsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_TRUE(get("/ilogo.gif").startsWith("HTTP/1.1 200 OK\r\n"));
  EXPECT_TRUE(get("/app/icon.svg").startsWith("HTTP/1.1 "));  // found or not, answered
  modMain.password = "secret";
  EXPECT_TRUE(get("/listpl").contains("password"));
  modMain.password.clear();
  EXPECT_FALSE(waiting->finished());
  player->release("itunes", "show");
  ASSERT_TRUE(qvtest::waitUntil([&] { return waiting->finished(); }, 10000));
  EXPECT_TRUE(waiting->response().contains("First Song"));
}

// One request waits out the limit; the next ones are answered at once with the message,
// the API's with 503 for a command; once the player answers again, pages show it.
TEST_F(WebRemoteWaiting, APlayerThatHangsIsAnsweredForAtOnceUntilItAnswersAgain) {
  PlayerChannel::instance().setTimeouts(300, 100, 300, 300);
  player->hold("itunes", "show");
  const QByteArray first = get("/show");
  const QRegularExpression message("builtin is not answering \\(since \\d\\d:\\d\\d:\\d\\d\\)");
  EXPECT_TRUE(message.match(QString::fromLatin1(first)).hasMatch()) << first.toStdString();
  EXPECT_TRUE(qvtest::logMessages().contains("Player script itunes failed: no answer within 0.3 seconds"));

  const qsizetype callsAfterTheFirst = player->calls().size();
  const QByteArray again = get("/show");
  EXPECT_TRUE(message.match(QString::fromLatin1(again)).hasMatch());
  const QByteArray refused = request("POST /api/v1/next HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://127.0.0.1\r\n"
                                     "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
  EXPECT_TRUE(refused.startsWith("HTTP/1.1 503 Service Unavailable\r\n")) << refused.toStdString();
  EXPECT_TRUE(message.match(QString::fromUtf8(refused)).hasMatch()) << refused.toStdString();
  // Only the background probe asks the player meanwhile.
  for (const QString& call : player->calls().mid(callsAfterTheFirst)) EXPECT_EQ(call, kShow);

  player->release("itunes", "show");
  ASSERT_TRUE(qvtest::waitUntil([] { return PlayerChannel::instance().answering(); }, 10000));
  expectResponse(get("/show"), [](const Moment& m) {
    return normalPage(expected::normalTable(QString(kShowReply).split("%@"), " ", "&nbsp;"), m);
  });
  EXPECT_TRUE(qvtest::logMessages().contains("builtin is answering again"));
}

}  // namespace
