// The live state (GET /api/v1/events) and connections kept open for the API, against
// the built-in player: a change made beside Quaverly reaches the stream unasked, and
// each API request writes one log line.
#include <QJsonDocument>
#include <QTcpSocket>

#include "ApiFixture.h"
#include "app/ModMain.h"
#include "app/ServerCore.h"
#include "player/Scripts.h"
#include "support/LogLines.h"
#include "support/Settle.h"
#include "support/TestSupport.h"

namespace {

const QByteArray kStreamHead =
    "HTTP/1.1 200 OK\r\nServer: Quaverly\r\nContent-Type: text/event-stream; charset=utf-8\r\n"
    "Cache-Control: no-store\r\nX-Accel-Buffering: no\r\nConnection: keep-alive\r\n\r\nretry: 1000\n\n";

// A client that keeps its connection and reads what comes, while the event loop runs.
class Client {
 public:
  explicit Client(quint16 port) {
    socket_.connectToHost(QHostAddress::LocalHost, port);
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
  }
  void send(const QByteArray& request) { socket_.write(request); }
  QByteArray& received() { return received_; }
  bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  void close() { socket_.abort(); }

  // The events received so far, each a state, in order.
  QList<QJsonObject> states() const {
    QList<QJsonObject> found;
    for (const QByteArray& event : received_.split('\n'))
      if (event.startsWith("data: ")) found << QJsonDocument::fromJson(event.mid(6)).object();
    return found;
  }

 private:
  QTcpSocket socket_;
  QByteArray received_;
};

class ApiEvents : public ApiFixture {
 protected:
  QByteArray eventsRequest(const QByteArray& extra = {}) {
    return "GET /api/v1/events HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n" + extra + "\r\n";
  }
};

TEST_F(ApiEvents, TheStreamTellsTheStateAtOnceAndEachChangeMadeElsewhere) {
  Client client(port);
  client.send(eventsRequest());
  ASSERT_TRUE(qvtest::waitUntil([&] { return client.states().size() == 1; }, 10000)) << client.received().data();
  EXPECT_TRUE(client.received().startsWith(kStreamHead + "id: 1\nevent: state\ndata: {"));
  EXPECT_EQ(client.states()[0], get("/api/v1/state").json());

  // Another client of the player changes the volume: the stream tells it, unasked.
  playerSays("volup");
  ASSERT_TRUE(qvtest::waitUntil([&] { return client.states().size() == 2; }, 10000));
  EXPECT_EQ(client.states()[1]["volume"], 60);
  EXPECT_TRUE(client.received().contains("\n\nid: 2\nevent: state\ndata: {"));

  // A track that starts elsewhere: its queue, track and status.
  qvtest::said(itunes({"playplaylist", "7", "x", "itunes"}));
  ASSERT_TRUE(qvtest::waitUntil([&] { return client.states().size() >= 3; }, 10000));
  const QJsonObject playing = client.states().back();
  EXPECT_EQ(playing["status"], "playing");
  EXPECT_EQ(playing["track"].toObject()["id"], "304");
  EXPECT_EQ(playing["queue"].toObject()["length"], 2);

  // The watch ends with the last stream.
  EXPECT_EQ(core->handler.eventStreams().open(), 1);
  client.close();
  EXPECT_TRUE(qvtest::waitUntil([&] { return core->handler.eventStreams().open() == 0; }, 10000));
}

// Behind a trusted proxy that serves Quaverly under a prefix, the pictures' paths begin
// with it, in the stream and in the answers; asked for directly, they begin at the root.
TEST_F(ApiEvents, PicturePathsFollowThePrefixEachStreamWasAskedUnder) {
  modMain.TrustedProxies = "127.0.0.1";
  Client proxied(port), direct(port);
  proxied.send(eventsRequest("X-Forwarded-Prefix: /music/\r\n"));
  direct.send(eventsRequest());
  ASSERT_TRUE(qvtest::waitUntil([&] { return proxied.states().size() == 1 && direct.states().size() == 1; }, 10000));

  qvtest::said(itunes({"playplaylist", "7", "x", "itunes"}));
  const auto artOf = [](const Client& client) { return client.states().back()["art"].toString(); };
  ASSERT_TRUE(qvtest::waitUntil([&] { return !artOf(proxied).isEmpty() && !artOf(direct).isEmpty(); }, 10000));
  const QString art = artOf(direct);
  EXPECT_TRUE(art.startsWith("/wbfittemp.png?v=")) << art.toStdString();
  EXPECT_EQ(artOf(proxied), "/music" + art);
  EXPECT_EQ(get("/api/v1/state", "X-Forwarded-Prefix: /music\r\n").json()["art"].toString(), "/music" + art);
  EXPECT_EQ(get("/api/v1/state").json()["art"].toString(), art);

  // From a client that is no trusted proxy the prefix is not believed.
  modMain.TrustedProxies = "127.0.0.5";
  EXPECT_EQ(get("/api/v1/state", "X-Forwarded-Prefix: /music\r\n").json()["art"].toString(), art);
  proxied.close();
  direct.close();
}

TEST_F(ApiEvents, TheStreamKeepsTheApisRules) {
  modMain.password = "secret";
  EXPECT_EQ(request(eventsRequest()), apiHeader(401, R"({"error":"Please log in."})") + R"({"error":"Please log in."})");
  modMain.password.clear();
  const QByteArray posted = request("POST /api/v1/events HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
                                    "\r\nOrigin: http://127.0.0.1:" + QByteArray::number(port) +
                                    "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
  EXPECT_TRUE(posted.startsWith("HTTP/1.1 405 Method Not Allowed\r\n")) << posted.data();
  const QByteArray foreign = request(eventsRequest("Origin: http://elsewhere.example\r\n"));
  EXPECT_TRUE(foreign.startsWith("HTTP/1.1 403 Forbidden\r\n")) << foreign.data();
  EXPECT_EQ(core->handler.eventStreams().open(), 0);
}

// Three requests on one connection, each answered; one log line each and no connection
// lines, where a page writes its own.
TEST_F(ApiEvents, ApiRequestsShareAConnectionAndWriteOneLineEach) {
  Client client(port);
  const QByteArray state = "GET /api/v1/state HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n";
  for (int n = 1; n <= 3; ++n) {
    client.send(state);
    ASSERT_TRUE(qvtest::waitUntil([&] { return client.received().count("HTTP/1.1 200 OK\r\n") == n; }, 10000));
  }
  ASSERT_TRUE(qvtest::waitUntil([&] { return qvtest::logMessages().count("API: GET /api/v1/state 200") == 3; }));
  EXPECT_TRUE(client.connected());
  EXPECT_EQ(qvtest::logMessages(), QStringList(3, "API: GET /api/v1/state 200"));
  // Asked to close: answered, then closed.
  client.send("GET /api/v1/nothing HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
              "\r\nConnection: close\r\n\r\n");
  ASSERT_TRUE(qvtest::waitUntil([&] { return !client.connected(); }, 10000));
  EXPECT_TRUE(client.received().contains("HTTP/1.1 404 Not Found\r\nServer: Quaverly\r\nConnection: close\r\n"));
  EXPECT_EQ(qvtest::logMessages().back(), "API: GET /api/v1/nothing 404");
  // HTTP/1.0 keeps a connection only when it asks to.
  const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
  EXPECT_TRUE(request("GET /api/v1/state HTTP/1.0\r\n" + host + "\r\n").contains("\r\nConnection: close\r\n"));
  EXPECT_TRUE(request("GET /api/v1/state HTTP/1.0\r\n" + host + "Connection: keep-alive\r\n\r\n")
                  .contains("\r\nConnection: keep-alive\r\n"));
}

}  // namespace
