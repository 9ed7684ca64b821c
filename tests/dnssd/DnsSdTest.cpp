// The announcer against a real Avahi daemon: what the network sees while the web server
// listens, stops, moves, meets a name that is taken, and while the daemon comes and goes.
#include <gtest/gtest.h>

#include <QDir>
#include <QHostInfo>

#include "AvahiDaemon.h"
#include "app/ModMain.h"
#include "server/DnsSd.h"
#include "server/HostCheck.h"
#include "server/WebServer.h"
#include "support/LogLines.h"
#include "server/QtPrinters.h"
#include "support/TestSupport.h"
#include "support/TlsSupport.h"

using dnssdtest::AvahiDaemon;
using dnssdtest::Browser;
using qvtest::logMessages;

namespace {

const QString kName = QStringLiteral("Quaverly on quaverly-test");

QString announced(const QString& name, int port) {
  return "DNS-SD: announced \"" + name + "\" on port " + QString::number(port);
}

class DnsSdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const QString missing = dnssdtest::missingNamespace(); !missing.isEmpty())
      GTEST_SKIP() << missing.toStdString();
    resetModMain();
    qvtest::clearLog();
    modMain.ipaddress = dnssdtest::namespaceAddress();
    modMain.listenport = qvtest::freePort();
    daemon = std::make_unique<AvahiDaemon>(qvtest::sandboxRoot() + "/avahi");
  }
  void TearDown() override {
    dnssd.reset();
    server.reset();
    daemon.reset();
  }

  void startDaemon() { ASSERT_TRUE(daemon->start()) << daemon->error().toStdString(); }
  // The server and its announcer, listening on the settings.
  void listen() {
    server = std::make_unique<WebServer>();
    dnssd = std::make_unique<DnsSd>(*server);
    server->bbStart_Action();
    ASSERT_TRUE(server->TCPSocket1.isListening());
  }
  bool waitForLine(const QString& line) {
    return qvtest::waitUntil([&] { return logMessages().contains(line); }, 20000);
  }
  QString listening() const {
    return "Listening on " + modMain.ipaddress + ":" + QString::number(modMain.listenport);
  }

  std::unique_ptr<AvahiDaemon> daemon;
  std::unique_ptr<WebServer> server;
  std::unique_ptr<DnsSd> dnssd;
};

TEST_F(DnsSdTest, AnnouncedWhileListeningAndWithdrawnOnStop) {
  startDaemon();
  Browser browser;
  listen();
  const int port = modMain.listenport;
  ASSERT_TRUE(browser.waitForService(kName, port));
  const dnssdtest::Service service = *browser.find(kName);
  EXPECT_EQ(service.port, port);
  EXPECT_EQ(service.txt, QStringLiteral("path=/app/"));
  EXPECT_EQ(service.address, dnssdtest::namespaceAddress());
  EXPECT_EQ(service.host, QStringLiteral("quaverly-test.local"));
  ASSERT_TRUE(waitForLine(announced(kName, port)));
  EXPECT_EQ(dnssd->announcedName(), kName);
  EXPECT_EQ(dnssd->hostName(), QStringLiteral("quaverly-test.local"));

  server->bbStop_Action();
  EXPECT_TRUE(browser.waitForRemoval(kName));
  EXPECT_TRUE(dnssd->announcedName().isEmpty());
  EXPECT_EQ(logMessages(), QStringList({listening(), announced(kName, port), "Socket closed",
                                        "DNS-SD: withdrew \"" + kName + "\""}));
}

// A phone reaches the server by the name the daemon announces, which need not be the
// machine's own (after a conflict, "box-2.local"): the host check takes it while it is
// announced.
TEST_F(DnsSdTest, TheHostCheckTakesTheAnnouncedName) {
  const auto refused = [] {
    const http::Request request =
        http::parse("GET /next HTTP/1.1\r\nHost: Quaverly-Test.local:8080\r\n\r\n", QStringLiteral("10.0.0.9"));
    return hostcheck::judge(request, hostcheck::Access::Change).has_value();
  };
  ASSERT_NE(QHostInfo::localHostName().toLower(), QStringLiteral("quaverly-test"));
  EXPECT_TRUE(refused());
  startDaemon();
  listen();
  ASSERT_TRUE(waitForLine(announced(kName, modMain.listenport)));
  EXPECT_FALSE(refused());
  server->bbStop_Action();
  ASSERT_TRUE(waitForLine("DNS-SD: withdrew \"" + kName + "\""));
  EXPECT_TRUE(refused());
}

// A restart on the same address and port leaves the announcement as it is; a new port
// or address is announced anew, and loopback is withdrawn.
TEST_F(DnsSdTest, FollowsTheListener) {
  startDaemon();
  Browser browser;
  listen();
  const int first = modMain.listenport;
  ASSERT_TRUE(waitForLine(announced(kName, first)));
  qvtest::clearLog();
  ASSERT_TRUE(server->RestartServer());
  EXPECT_EQ(logMessages(), QStringList({"Restarting...", "Socket closed.", listening()}));

  modMain.listenport = qvtest::freePort();
  const int second = modMain.listenport;
  ASSERT_TRUE(server->RestartServer());
  EXPECT_TRUE(browser.waitForService(kName, second));
  EXPECT_TRUE(waitForLine(announced(kName, second)));

  modMain.ipaddress = QStringLiteral("127.0.0.1");
  ASSERT_TRUE(server->RestartServer());
  EXPECT_TRUE(browser.waitForRemoval(kName));
  EXPECT_TRUE(waitForLine("DNS-SD: withdrew \"" + kName + "\""));

  // Every IPv4 address: announced again, and found at the namespace's address.
  modMain.ipaddress = QStringLiteral("0.0.0.0");
  ASSERT_TRUE(server->RestartServer());
  ASSERT_TRUE(browser.waitForService(kName, second));
  EXPECT_EQ(browser.find(kName)->address, dnssdtest::namespaceAddress());
}

// Over the server's own HTTPS, where plain HTTP is refused, the service is an HTTPS one.
TEST_F(DnsSdTest, OverItsOwnHttpsTheServiceIsAnHttpsOne) {
  qvtest::TestCertificates certificates;
  qvtest::serveWithTestCertificates(certificates);
  ASSERT_EQ(certificates.error, "");
  startDaemon();
  const Browser https(QStringLiteral("_https._tcp"));
  listen();
  ASSERT_TRUE(https.waitForService(kName, modMain.listenport));
  EXPECT_EQ(https.find(kName)->txt, QStringLiteral("path=/app/"));
  EXPECT_FALSE(Browser().find(kName)) << "not announced as plain HTTP";
  server->bbStop_Action();
  EXPECT_TRUE(https.waitForRemoval(kName));
}

// No phone reaches a server on loopback: the daemon is not even asked.
TEST_F(DnsSdTest, LoopbackIsNotAnnounced) {
  startDaemon();
  modMain.ipaddress = QStringLiteral("127.0.0.1");
  listen();
  dnssd->update();
  EXPECT_TRUE(dnssd->hostName().isEmpty());
  EXPECT_EQ(logMessages(), QStringList({listening()}));
}

TEST_F(DnsSdTest, TakesTheNextNameWhenItsOwnIsTaken) {
  startDaemon();
  dnssdtest::Publisher other(kName, 9);
  ASSERT_TRUE(other.start());
  Browser browser;
  listen();
  const QString next = kName + " #2";
  ASSERT_TRUE(browser.waitForService(next, modMain.listenport));
  EXPECT_EQ(browser.find(kName)->port, 9);
  ASSERT_TRUE(waitForLine(announced(next, modMain.listenport)));
  EXPECT_EQ(logMessages(), QStringList({listening(), "DNS-SD: the name \"" + kName + "\" is taken; trying \"" + next + "\"",
                                        announced(next, modMain.listenport)}));
  EXPECT_EQ(dnssd->announcedName(), next);
}

TEST_F(DnsSdTest, TheSettingTurnsItOffAndOnAgain) {
  startDaemon();
  Browser browser;
  listen();
  ASSERT_TRUE(browser.waitForService(kName, modMain.listenport));
  modMain.blNoDNSSD = true;
  dnssd->update();
  EXPECT_TRUE(browser.waitForRemoval(kName));
  EXPECT_TRUE(dnssd->hostName().isEmpty()) << "no client is left";
  modMain.blNoDNSSD = false;
  dnssd->update();
  EXPECT_TRUE(browser.waitForService(kName, modMain.listenport));
  EXPECT_TRUE(waitForLine("DNS-SD: withdrew \"" + kName + "\""));
}

// Without a daemon one line says so; a daemon that starts later, or starts again, gets
// the announcement.
TEST_F(DnsSdTest, WaitsForTheDaemonAndFollowsItsRestarts) {
  listen();
  const QString noDaemon = QStringLiteral("DNS-SD: no Avahi daemon is running; Quaverly is announced once one starts");
  ASSERT_TRUE(waitForLine(noDaemon));
  EXPECT_TRUE(dnssd->hostName().isEmpty());
  startDaemon();
  {
    Browser browser;
    EXPECT_TRUE(browser.waitForService(kName, modMain.listenport));
  }
  daemon->stop();
  const QString stopped =
      QStringLiteral("DNS-SD: the Avahi daemon stopped; Quaverly is announced again once one starts");
  ASSERT_TRUE(waitForLine(stopped));
  EXPECT_TRUE(dnssd->hostName().isEmpty());
  startDaemon();
  Browser browser;
  EXPECT_TRUE(browser.waitForService(kName, modMain.listenport));
  const QString line = announced(kName, modMain.listenport);
  ASSERT_TRUE(qvtest::waitUntil([&] { return logMessages().count(line) == 2; }, 20000));
  EXPECT_EQ(logMessages(), QStringList({listening(), noDaemon, line, stopped, line}));
}

}  // namespace
