/*
 * Runs WebServer's listener over loopback TCP, on a free port with freshly reset global settings,
 * and a handler that records each raw request and answers with kResponse. The tests compare the
 * activity log line by line, check the shown state (title, ServerStatus and which of start and
 * stop is pressed), and check behaviour with many clients at once, idle or vanishing clients, the
 * connection limit and clients that do not read. Timing is controlled per test through setTimeouts
 * and the short spin pauses.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "server/WebServer.h"
#include "support/LogLines.h"
#include "support/TestSupport.h"

namespace {

const QByteArray kBody = "<html>ok</html>";
// The body is 15 bytes, so the header reads "Content-Length:15" with no space. Responses are
// compared byte for byte, so this form must match exactly.
const QByteArray kResponse =
    "HTTP/1.1 200 OK\r\nServer: Quaverly\r\nContent-Length:" + QByteArray::number(kBody.size()) +
    "\r\n\r\n" + kBody;

class ListenerTest : public ::testing::Test {
 protected:
  // Clearing the settings and the log makes every test's expected log list start from nothing.
  void SetUp() override {
    resetModMain();
    qvtest::clearLog();
    modMain.ipaddress = "127.0.0.1";
    modMain.listenport = qvtest::freePort();
    port_ = quint16(modMain.listenport);
    server_ = std::make_unique<WebServer>();
    // A request containing "GET /fail" gets abort instead of a response; any other request gets
    // kResponse.
    server_->TCPSocket1.setHandler([this](const ListeningSocket::Exchange& exchange) {
      requests_ << exchange.request();
      if (exchange.request().contains("GET /fail"))
        exchange.abort();
      else
        exchange.respond(kResponse);
    });
  }
  // The server is destroyed first, while requests_, which its handler fills through this, still
  // exists.
  void TearDown() override { server_.reset(); }

  // The first log line after every successful start.
  QString listening() const { return "Listening on 127.0.0.1:" + QString::number(port_); }
  // When nothing listens, the result is empty, which the stopped-server test relies on.
  QByteArray get(const QByteArray& path) { return qvtest::exchange(port_, "GET " + path + " HTTP/1.1\r\n\r\n"); }
  // A client that asks for the target and then reads next to nothing of the answer.
  void askWithoutReading(QTcpSocket& lazy, const QByteArray& target) {
    // A 1 KiB read buffer makes the socket stop taking data, so the server's writes back up and
    // its send time-out can fire.
    lazy.setReadBufferSize(1024);
    lazy.connectToHost(QHostAddress::LocalHost, port_);
    ASSERT_TRUE(qvtest::waitUntil([&] { return lazy.state() == QAbstractSocket::ConnectedState; }));
    lazy.write("GET " + target + " HTTP/1.1\r\n\r\n");
  }
  // Exactly one of start and stop shows as pressed: start only when the state is "Stopped".
  void expectState(const QString& state) {
    EXPECT_EQ(server_->title(), "Quaverly - " + state);
    EXPECT_EQ(modMain.ServerStatus, state);
    EXPECT_EQ(server_->startPressed(), state == "Stopped");
    EXPECT_EQ(server_->stopPressed(), state != "Stopped");
  }

  quint16 port_ = 0;
  std::unique_ptr<WebServer> server_;
  QList<QByteArray> requests_;
};

TEST_F(ListenerTest, RequestIsLoggedInOrderAndTheServerListensAgain) {
  server_->bbStart_Action();
  expectState("Running");
  EXPECT_EQ(get("/show"), kResponse);
  // The "Disconnected" line can come after the reply has arrived, so the test waits for all four
  // lines before comparing.
  ASSERT_TRUE(qvtest::waitUntil([] { return qvtest::logMessages().size() >= 4; }));
  // The byte count in the "Sent" line is the full length of kResponse.
  const QString sent = "Sending data. Sent:" + QString::number(kResponse.size()) + " bytes.0 bytes left";
  EXPECT_EQ(qvtest::logMessages(),
            QStringList({listening(), "Client connected", sent, "Disconnected.  Session time 0 seconds"}));
  EXPECT_EQ(get("/next"), kResponse);
  ASSERT_EQ(requests_.size(), 2);
  EXPECT_EQ(requests_[1], "GET /next HTTP/1.1\r\n\r\n");
}

TEST_F(ListenerTest, StartWhileListeningListensAgainWithTheSameLines) {
  server_->bbStart_Action();
  // A second start while already listening logs the listening line again and still serves
  // requests.
  server_->bbStart_Action();
  EXPECT_EQ(qvtest::logMessages(), QStringList({listening(), listening()}));
  expectState("Running");
  EXPECT_EQ(get("/show"), kResponse);
}

TEST_F(ListenerTest, StopWhileAClientIsConnectedDropsIt) {
  server_->bbStart_Action();
  QTcpSocket client;
  client.connectToHost(QHostAddress::LocalHost, port_);
  // A half request keeps the client connected without ever reaching the handler.
  client.write("GET /sh");
  ASSERT_TRUE(qvtest::waitUntil([] { return qvtest::logMessages().contains("Client connected"); }));
  server_->bbStop_Action();
  EXPECT_TRUE(qvtest::waitUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(qvtest::logMessages(), QStringList({listening(), "Client connected", "Socket closed"}));
  expectState("Stopped");
  EXPECT_EQ(get("/show"), "");
}

TEST_F(ListenerTest, RestartWhoseListenFailsLeavesTheServerStopped) {
  server_->bbStart_Action();
  server_->bbStop_Action();
  // Taking the port between stop and restart makes the restart's listen fail.
  QTcpServer squatter;
  ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, port_));
  // Cleared so that only the restart's own lines are compared.
  qvtest::clearLog();
  EXPECT_FALSE(server_->RestartServer());
  // The error is logged as the numeric socket error code.
  EXPECT_EQ(qvtest::logMessages(), QStringList({"Restarting...", "Socket closed.", "Error starting server: " +
                                                QString::number(int(QAbstractSocket::AddressInUseError))}));
  expectState("Stopped");
}

TEST_F(ListenerTest, RestartListensAgain) {
  server_->bbStart_Action();
  qvtest::clearLog();
  EXPECT_TRUE(server_->RestartServer());
  EXPECT_EQ(qvtest::logMessages(), QStringList({"Restarting...", "Socket closed.", listening()}));
  expectState("Running");
  EXPECT_EQ(get("/show"), kResponse);
}

TEST_F(ListenerTest, StartOnATakenPortSaysSoAndShowsStopped) {
  QTcpServer squatter;
  ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, port_));
  server_->bbStart_Action();
  // The listening line is logged before the attempt, so it appears even when the port is taken,
  // followed by the code and the socket's own message.
  const QString error = "Error " + QString::number(int(QAbstractSocket::AddressInUseError)) + ": " +
                        server_->TCPSocket1.LastErrorString();
  EXPECT_EQ(qvtest::logMessages(), QStringList({listening(), error}));
  EXPECT_FALSE(server_->TCPSocket1.LastErrorString().isEmpty());
  expectState("Stopped");
}

TEST_F(ListenerTest, FiftyClientsAtOnceAreAllAnswered) {
  server_->bbStart_Action();
  std::vector<std::unique_ptr<QTcpSocket>> clients;
  std::vector<QByteArray> replies(50);
  for (int i = 0; i < 50; ++i) {
    auto client = std::make_unique<QTcpSocket>();
    QTcpSocket* c = client.get();
    // readyRead may fire several times for one response, so the pieces are appended per client.
    QObject::connect(c, &QTcpSocket::readyRead, [c, &replies, i] { replies[size_t(i)] += c->readAll(); });
    // Each client sends its own path once connected, so the handler sees 50 distinct requests.
    QObject::connect(c, &QTcpSocket::connected, [c, i] { c->write("GET /c" + QByteArray::number(i) + " HTTP/1.1\r\n\r\n"); });
    c->connectToHost(QHostAddress::LocalHost, port_);
    clients.push_back(std::move(client));
  }
  EXPECT_TRUE(qvtest::waitUntil([&] {
    for (const auto& r : replies)
      if (r != kResponse) return false;
    return true;
  }, 20000));
  EXPECT_EQ(requests_.size(), 50);
}

// Clients that hold a connection open without finishing a request (a browser's spare
// connections, a stalled page) must not hold up anyone else.
TEST_F(ListenerTest, ACompleteRequestBehindIdleClientsIsAnsweredAtOnce) {
  // Going by the logged messages, the first value is the request time-out (2 s) and the second the
  // send time-out (0.3 s).
  server_->TCPSocket1.setTimeouts(2000, 300);
  server_->bbStart_Action();
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  for (int i = 0; i < 40; ++i) {
    idle.push_back(std::make_unique<QTcpSocket>());
    idle.back()->connectToHost(QHostAddress::LocalHost, port_);
  }
  ASSERT_TRUE(qvtest::waitUntil([&] { return server_->TCPSocket1.openConnections() == 40; }));
  // Twenty idle clients send half a request; the other twenty send nothing.
  for (int i = 0; i < 20; ++i) idle[size_t(i)]->write("GET /sh");  // half a request
  // This one sends part of a request and then resets its connection, so the server sees a
  // connection vanish mid-request.
  QTcpSocket vanishing;
  vanishing.connectToHost(QHostAddress::LocalHost, port_);
  ASSERT_TRUE(qvtest::waitUntil([&] { return vanishing.state() == QAbstractSocket::ConnectedState; }));
  vanishing.write("GET /sh");
  // flush pushes the bytes out before the pause, so the server has them before the reset.
  vanishing.flush();
  qvtest::spin(50);
  vanishing.abort();

  QElapsedTimer answered;
  answered.start();
  EXPECT_EQ(get("/show"), kResponse);
  EXPECT_LT(answered.elapsed(), 1000);  // far below the idle time-out of the others
  // Only the complete request reaches the handler; half requests and the vanished one never do.
  EXPECT_EQ(requests_.size(), 1);
  for (const auto& socket : idle) EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);

  // Each idle one is still dropped after its own time-out.
  EXPECT_TRUE(qvtest::waitUntil([&] { return server_->TCPSocket1.openConnections() == 0; }, 5000));
  // Forty time-out lines, one per idle client; the vanished connection closed itself and adds
  // none.
  EXPECT_EQ(qvtest::logMessages().count("No complete request within 2 seconds; connection dropped"), 40);
}

TEST_F(ListenerTest, PastTheConnectionLimitTheOneIdleLongestIsDropped) {
  server_->bbStart_Action();
  std::vector<std::unique_ptr<QTcpSocket>> idle;
  const auto open = [&] {
    idle.push_back(std::make_unique<QTcpSocket>());
    idle.back()->connectToHost(QHostAddress::LocalHost, port_);
  };
  open();
  ASSERT_TRUE(qvtest::waitUntil([&] { return server_->TCPSocket1.openConnections() == 1; }));
  // The pause makes the first connection clearly the one idle longest.
  qvtest::spin(30);
  // Starts at 1 because one connection is already open, which brings the count to kMaxConnections.
  for (int i = 1; i < ListeningSocket::kMaxConnections; ++i) open();
  ASSERT_TRUE(qvtest::waitUntil([&] {
    return server_->TCPSocket1.openConnections() == ListeningSocket::kMaxConnections;
  }));
  // The second oldest has sent part of a request since: it is not the one idle longest.
  idle[1]->write("GET /sh");
  qvtest::spin(30);

  // This connection goes past the limit and forces one connection to be dropped.
  EXPECT_EQ(get("/show"), kResponse);
  EXPECT_TRUE(qvtest::waitUntil([&] { return idle[0]->state() == QAbstractSocket::UnconnectedState; }));
  // The message gives the limit as 64.
  EXPECT_EQ(qvtest::logMessages().count("Connection limit of 64 reached; dropped the connection idle longest, from 127.0.0.1"), 1);
  for (size_t i = 1; i < idle.size(); ++i) EXPECT_EQ(idle[i]->state(), QAbstractSocket::ConnectedState) << i;
  // LE rather than EQ because the connection used by get may already be closed.
  EXPECT_LE(server_->TCPSocket1.openConnections(), ListeningSocket::kMaxConnections);
}

// Each request is handled as soon as it is complete, whatever the order their clients
// connected in, and each client gets its own response with its own lines.
TEST_F(ListenerTest, InterleavedClientsAreHandledInOrderOfCompletion) {
  server_->TCPSocket1.setHandler([this](const ListeningSocket::Exchange& exchange) {
    requests_ << exchange.request();
    // indexOf(' ', 4) skips the space after "GET", so "GET /c5 HTTP/1.1" is cut at index 7 to "GET
    // /c5".
    Status("Received " + QString::fromLatin1(exchange.request().left(exchange.request().indexOf(' ', 4))));
    exchange.respond(kResponse);
  });
  server_->bbStart_Action();
  constexpr int kClients = 6;
  std::vector<std::unique_ptr<QTcpSocket>> clients;
  std::vector<QByteArray> replies(kClients);
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<QTcpSocket>());
    QTcpSocket* c = clients.back().get();
    QObject::connect(c, &QTcpSocket::readyRead, [c, &replies, i] { replies[size_t(i)] += c->readAll(); });
    c->connectToHost(QHostAddress::LocalHost, port_);
  }
  ASSERT_TRUE(qvtest::waitUntil([&] { return server_->TCPSocket1.openConnections() == kClients; }));
  // All six send the same start, so none of them is complete yet.
  for (auto& c : clients) c->write("GET /c");  // every one starts its request
  for (int i = kClients - 1; i >= 0; --i) {  // and they finish in reverse order
    clients[size_t(i)]->write(QByteArray::number(i) + " HTTP/1.1\r\n\r\n");
    // Waiting after each write fixes the handling order: after client i finishes, kClients - i
    // requests are expected, e.g. 1 after client 5.
    ASSERT_TRUE(qvtest::waitUntil([&] { return requests_.size() == kClients - i; }));
  }
  ASSERT_TRUE(qvtest::waitUntil([&] {
    return std::all_of(replies.begin(), replies.end(), [](const QByteArray& r) { return r == kResponse; });
  }));
  // 1 + 6 * 4 = 25 lines: the listening line plus, for each client, connected, received, sent and
  // disconnected.
  ASSERT_TRUE(qvtest::waitUntil([] { return qvtest::logMessages().size() == 1 + kClients * 4; }));

  QStringList received;
  for (const QString& line : qvtest::logMessages())
    if (line.startsWith("Received ")) received << line;
  QStringList expected;
  for (int i = kClients - 1; i >= 0; --i) expected << "Received GET /c" + QString::number(i);
  EXPECT_EQ(received, expected);
  const QString sent = "Sending data. Sent:" + QString::number(kResponse.size()) + " bytes.0 bytes left";
  EXPECT_EQ(qvtest::logMessages().count(sent), kClients);
  EXPECT_EQ(qvtest::logMessages().count("Disconnected.  Session time 0 seconds"), kClients);
}

TEST_F(ListenerTest, ClientThatStopsReadingIsDroppedAfterTheSendTimeout) {
  // 64 MiB cannot fit in the socket buffers, so the server's send stalls while the client does not
  // read.
  const QByteArray big(64 * 1024 * 1024, 'x');
  server_->TCPSocket1.setTimeouts(2000, 300);
  server_->TCPSocket1.setHandler([&](const ListeningSocket::Exchange& exchange) { exchange.respond(big); });
  server_->bbStart_Action();
  QTcpSocket lazy;
  askWithoutReading(lazy, "/big");
  EXPECT_TRUE(qvtest::waitUntil([] {
    return qvtest::logMessages().contains("Response not taken within 0.3 seconds; connection dropped");
  }));
  EXPECT_TRUE(qvtest::waitUntil([] {
    // After the time-out message, the connection's own "Disconnected" line must come last.
    return qvtest::logMessages().last().startsWith("Disconnected.  Session time ");
  }));
}

// A client that leaves a large response unread holds only its own connection: the next
// client is answered while the first one still waits for its send time-out.
TEST_F(ListenerTest, AClientThatDoesNotReadDelaysNoOther) {
  const QByteArray big(64 * 1024 * 1024, 'x');
  // One-minute time-outs keep the idle client's connection open for the whole test.
  server_->TCPSocket1.setTimeouts(60000, 60000);
  server_->TCPSocket1.setHandler([&](const ListeningSocket::Exchange& exchange) {
    requests_ << exchange.request();
    exchange.respond(exchange.request().startsWith("GET /big") ? big : kResponse);
  });
  server_->bbStart_Action();
  QTcpSocket lazy;
  askWithoutReading(lazy, "/big");
  // The large response must already be stalled before the second client asks.
  ASSERT_TRUE(qvtest::waitUntil([&] { return requests_.size() == 1; }));

  EXPECT_EQ(get("/show"), kResponse);
  EXPECT_EQ(lazy.state(), QAbstractSocket::ConnectedState);
  // Once the second client's connection closes, only the non-reading client's connection remains.
  EXPECT_TRUE(qvtest::waitUntil([&] { return server_->TCPSocket1.openConnections() == 1; }));
  EXPECT_FALSE(qvtest::logMessages().join('\n').contains("Response not taken"));
}

}  // namespace
