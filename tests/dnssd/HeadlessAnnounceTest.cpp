// Quaverly as installed runs it: the program, headless, found on the network by a real
// Avahi daemon, withdrawn when SIGTERM ends it; and the phone's address it prints.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "AvahiDaemon.h"
#include "server/QtPrinters.h"
#include "support/QuaverlyProcess.h"
#include "support/TestSupport.h"

using dnssdtest::AvahiDaemon;
using dnssdtest::Browser;

namespace {

const QString kName = QStringLiteral("Quaverly on quaverly-test");

// The built program, in a home of its own for each run.
class HeadlessAnnounceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const QString missing = dnssdtest::missingNamespace(); !missing.isEmpty())
      GTEST_SKIP() << missing.toStdString();
    static int runs = 0;
    home = qvtest::sandboxRoot() + "/headless-" + QString::number(++runs);
    environment = QProcessEnvironment::systemEnvironment();
    for (const char* var : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
      const QString folder = home + "/" + var;
      QDir().mkpath(folder);
      environment.insert(QLatin1String(var), folder);
    }
    QFile::setPermissions(home + "/XDG_RUNTIME_DIR", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    daemon = std::make_unique<AvahiDaemon>(home + "/avahi");
    port = qvtest::freePort();
  }

  QStringList headless() const {
    return {"--headless", "--listen", dnssdtest::namespaceAddress(), "--port", QString::number(port)};
  }
  void startHeadless() {
    quaverly.setEnvironment(environment);
    ASSERT_TRUE(quaverly.start(headless()));
  }
  bool endOnSigterm() {
    quaverly.process().terminate();
    return quaverly.waitForEnd() && quaverly.process().exitStatus() == QProcess::NormalExit &&
           quaverly.process().exitCode() == 0;
  }

  QString home;
  QProcessEnvironment environment;
  std::unique_ptr<AvahiDaemon> daemon;
  quint16 port = 0;
  qvtest::QuaverlyProcess quaverly;
};

TEST_F(HeadlessAnnounceTest, FoundOnTheNetworkAndWithdrawnOnSigterm) {
  ASSERT_TRUE(daemon->start()) << daemon->error().toStdString();
  Browser browser;
  startHeadless();
  ASSERT_TRUE(browser.waitForService(kName, port)) << quaverly.messages().join('\n').toStdString();
  const dnssdtest::Service service = *browser.find(kName);
  EXPECT_EQ(service.txt, QStringLiteral("path=/app/"));
  EXPECT_EQ(service.address, dnssdtest::namespaceAddress());
  const QString announced = "DNS-SD: announced \"" + kName + "\" on port " + QString::number(port);
  ASSERT_TRUE(quaverly.waitForLine(announced));

  ASSERT_TRUE(endOnSigterm());
  EXPECT_TRUE(browser.waitForRemoval(kName));
  const QStringList log = quaverly.messages();
  EXPECT_EQ(log.mid(log.indexOf(announced)), QStringList({announced, "Quitting on SIGTERM", "Error closing database",
                                                          "Socket closed", "DNS-SD: withdrew \"" + kName + "\""}));
}

// No system bus at all (a container, a box without D-Bus): one line, and it serves on.
TEST_F(HeadlessAnnounceTest, WithoutABusOneLineSaysSo) {
  environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), "unix:path=" + home + "/no-bus");
  startHeadless();
  const QString listening = "Auto-Start. Listening on " + dnssdtest::namespaceAddress() + ":" + QString::number(port);
  ASSERT_TRUE(quaverly.waitForLine(listening));
  const QString noDaemon = QStringLiteral("DNS-SD: cannot reach the Avahi daemon (Daemon not running)");
  ASSERT_TRUE(quaverly.waitForLine(noDaemon));
  ASSERT_TRUE(endOnSigterm());
  EXPECT_EQ(quaverly.messages().filter(QRegularExpression(QStringLiteral("^DNS-SD"))), QStringList({noDaemon}));
}

// The address --qr prints: this machine's name on the local network where the server is
// announced, the listening address where that is one of its own, and its LAN address
// with DNS-SD off.
TEST_F(HeadlessAnnounceTest, QrPrintsTheAddressPhonesReach) {
  ASSERT_TRUE(daemon->start()) << daemon->error().toStdString();
  const QString p = QString::number(port);
  const auto lastLine = [&](const QStringList& arguments) {
    qvtest::QuaverlyProcess qr;
    qr.setEnvironment(environment);
    if (!qr.start(QStringList{"--qr", "--port", p} + arguments) || !qr.waitForEnd()) return QString();
    return QString::fromUtf8(qr.process().readAllStandardOutput()).trimmed().split('\n').last();
  };
  EXPECT_EQ(lastLine({"--listen", "0.0.0.0"}), "http://quaverly-test.local:" + p + "/app/");
  EXPECT_EQ(lastLine({"--listen", dnssdtest::namespaceAddress()}),
            "http://" + dnssdtest::namespaceAddress() + ":" + p + "/app/");
  // Loopback is not announced: the machine's first LAN address, the namespace's.
  EXPECT_EQ(lastLine({"--listen", "127.0.0.1"}), "http://" + dnssdtest::namespaceAddress() + ":" + p + "/app/");
}

}  // namespace
