// Quaverly as installed runs it: the program, headless, found on the network by a real
// Avahi daemon, withdrawn when SIGTERM ends it; and the phone's address it prints.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include "AvahiDaemon.h"
#include "server/QtPrinters.h"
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

  void start(const QStringList& arguments) {
    quaverly.setProcessEnvironment(environment);
    quaverly.setProcessChannelMode(QProcess::MergedChannels);
    quaverly.start(QStringLiteral(QV_BUILD_DIR "/quaverly"), arguments);
    ASSERT_TRUE(quaverly.waitForStarted(10000));
  }
  QStringList headless() const {
    return {"--headless", "--listen", dnssdtest::namespaceAddress(), "--port", QString::number(port)};
  }
  // The messages of the log lines so far, without their time stamps.
  QStringList messages() {
    output += quaverly.readAll();
    QStringList lines;
    for (const QString& line : QString::fromUtf8(output).split('\n', Qt::SkipEmptyParts))
      lines << line.mid(line.indexOf(QLatin1String("] ")) + 2);
    return lines;
  }
  bool waitForLine(const QString& line) {
    return qvtest::waitUntil([&] { return messages().contains(line) || quaverly.state() == QProcess::NotRunning; },
                             30000) &&
           messages().contains(line);
  }
  void TearDown() override {
    if (quaverly.state() != QProcess::NotRunning) {
      quaverly.kill();
      quaverly.waitForFinished(5000);
    }
  }

  QString home;
  QProcessEnvironment environment;
  std::unique_ptr<AvahiDaemon> daemon;
  quint16 port = 0;
  QProcess quaverly;
  QByteArray output;
};

TEST_F(HeadlessAnnounceTest, FoundOnTheNetworkAndWithdrawnOnSigterm) {
  ASSERT_TRUE(daemon->start()) << daemon->error().toStdString();
  Browser browser;
  start(headless());
  ASSERT_TRUE(browser.waitForService(kName, port)) << messages().join('\n').toStdString();
  const dnssdtest::Service service = *browser.find(kName);
  EXPECT_EQ(service.txt, QStringLiteral("path=/app/"));
  EXPECT_EQ(service.address, dnssdtest::namespaceAddress());
  const QString announced = "DNS-SD: announced \"" + kName + "\" on port " + QString::number(port);
  ASSERT_TRUE(waitForLine(announced));

  quaverly.terminate();  // SIGTERM
  ASSERT_TRUE(qvtest::waitUntil([&] { return quaverly.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(quaverly.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(quaverly.exitCode(), 0);
  EXPECT_TRUE(browser.waitForRemoval(kName));
  EXPECT_EQ(messages().mid(messages().indexOf(announced)),
            QStringList({announced, "Quitting on SIGTERM", "Error closing database", "Socket closed",
                         "DNS-SD: withdrew \"" + kName + "\""}));
}

// No system bus at all (a container, a box without D-Bus): one line, and it serves on.
TEST_F(HeadlessAnnounceTest, WithoutABusOneLineSaysSo) {
  environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), "unix:path=" + home + "/no-bus");
  start(headless());
  const QString listening = "Auto-Start. Listening on " + dnssdtest::namespaceAddress() + ":" + QString::number(port);
  ASSERT_TRUE(waitForLine(listening));
  const auto dnsSdLines = [&] { return messages().filter(QRegularExpression(QStringLiteral("^DNS-SD"))); };
  ASSERT_TRUE(qvtest::waitUntil([&] { return !dnsSdLines().isEmpty(); }, 20000));
  EXPECT_EQ(dnsSdLines(), QStringList({QStringLiteral("DNS-SD: cannot reach the Avahi daemon (Daemon not running)")}));
  quaverly.terminate();
  ASSERT_TRUE(qvtest::waitUntil([&] { return quaverly.state() == QProcess::NotRunning; }, 30000));
  EXPECT_EQ(quaverly.exitCode(), 0);
  EXPECT_EQ(dnsSdLines().size(), 1);
}

// The address --qr prints: this machine's name on the local network where the server is
// announced, the listening address where that is one of its own, and its LAN address
// with DNS-SD off.
TEST_F(HeadlessAnnounceTest, QrPrintsTheAddressPhonesReach) {
  ASSERT_TRUE(daemon->start()) << daemon->error().toStdString();
  const QString p = QString::number(port);
  const auto lastLine = [&](const QStringList& arguments) {
    QProcess qr;
    qr.setProcessEnvironment(environment);
    qr.start(QStringLiteral(QV_BUILD_DIR "/quaverly"), QStringList{"--qr", "--port", p} + arguments);
    qvtest::waitUntil([&] { return qr.state() == QProcess::NotRunning; }, 30000);
    return QString::fromUtf8(qr.readAllStandardOutput()).trimmed().split('\n').last();
  };
  EXPECT_EQ(lastLine({"--listen", "0.0.0.0"}), "http://quaverly-test.local:" + p + "/app/");
  EXPECT_EQ(lastLine({"--listen", dnssdtest::namespaceAddress()}),
            "http://" + dnssdtest::namespaceAddress() + ":" + p + "/app/");
  // Loopback is not announced: the machine's first LAN address, the namespace's.
  EXPECT_EQ(lastLine({"--listen", "127.0.0.1"}), "http://" + dnssdtest::namespaceAddress() + ":" + p + "/app/");
}

}  // namespace
