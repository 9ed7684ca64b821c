/*
 * Runs a private dbus-daemon for each test, starts fake MPRIS players on it, and runs the player's
 * scripts with an environment that points at that bus and at the test's temporary folder. startBus
 * picks the folder and address, then launchBus starts the daemon and reads back its address and
 * pid. stopAll kills the fakes and then ends the bus by pid, waiting until it is gone, so
 * restartBus can reuse the same address. Every connection is named after the bus pid: Qt gives
 * back an existing connection for a known name, so after a restart a new name means a connection
 * to the new bus.
 */
#include "BusSandbox.h"

#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QRegularExpression>
#include <QStandardPaths>

#include "support/TestSupport.h"

namespace mpristest {

void MprisSandbox::startBus(const QString& address) {
  // GTEST_SKIP returns from this method, so dir stays null and no bus runs.
  if (QStandardPaths::findExecutable("dbus-daemon").isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
  dir = std::make_unique<QTemporaryDir>(qvtest::sandboxRoot() + "/mpris-XXXXXX");
  // By default the socket file lives inside the temporary folder, so each test has its own
  // address.
  listenAddress_ = address.isEmpty() ? "unix:path=" + dir->filePath("bus") : address;
  launchBus();
}

void MprisSandbox::launchBus() {
  QProcess daemon;
  // With --fork the launched process exits once the bus is ready, so waitForFinished returns while
  // the daemon keeps running. Both the address and the pid go to stdout.
  daemon.start("dbus-daemon", {"--session", "--fork", "--print-address=1", "--print-pid=1", "--address=" + listenAddress_});
  ASSERT_TRUE(daemon.waitForFinished(10000));
  const QStringList lines = QString::fromUtf8(daemon.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  // Expects exactly the address line, then the pid line.
  ASSERT_EQ(lines.size(), 2) << "dbus-daemon printed " << lines.join('|').toStdString();
  // Without the bus's guid, as a login session names its bus: a client checks a guid it
  // is given, and a restarted bus has another.
  busAddress = lines[0].trimmed().remove(QRegularExpression(",guid=[0-9a-f]+"));
  // A pid that cannot be parsed becomes 0, which the next assertion catches and which stopAll then
  // never signals.
  busPid_ = lines[1].trimmed().toLongLong();
  ASSERT_GT(busPid_, 0);
}

void MprisSandbox::restartBus() {
  stopAll();
  launchBus();
}

void MprisSandbox::stopAll() {
  for (auto& [name, fake] : fakes_) {
    fake->kill();
    fake->waitForFinished(5000);
  }
  fakes_.clear();
  // Gone for good before the next bus may take the same address.
  if (busPid_ > 0 && ::kill(pid_t(busPid_), SIGTERM) == 0) {
    EXPECT_TRUE(qvtest::waitUntil([this] { return ::kill(pid_t(busPid_), 0) != 0; }, 5000)) << "the bus ended";
  }
  // Cleared so that a second stopAll, from the destructor after TearDown, signals nothing.
  busPid_ = 0;
}

bool MprisSandbox::waitForName(const QString& service, bool present) const {
  QDBusConnection bus = QDBusConnection::connectToBus(busAddress, "qvtest-" + QString::number(busPid_));
  return qvtest::waitUntil([&] { return bus.interface()->isServiceRegistered(service).value() == present; }, 10000);
}

void MprisSandbox::startFake(const QString& name, const QStringList& options) {
  auto fake = std::make_unique<QProcess>();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
  fake->setProcessEnvironment(env);
  fake->start(QStringLiteral(QV_BUILD_DIR "/tests/fake-mpris"), QStringList{name, dir->filePath(name + ".log")} + options);
  ASSERT_TRUE(fake->waitForStarted(5000));
  // Stored before the name check, so stopAll still kills a fake whose assertion below fails.
  fakes_.emplace_back(name, std::move(fake));
  ASSERT_TRUE(waitForName("org.mpris.MediaPlayer2." + name)) << "the fake player " << name.toStdString() << " came up";
  // The fake takes its name before its event loop runs; on a busy machine the first call
  // then waits long enough for the player's time-out. Any answer to a call of no
  // interface it has (an error) shows the loop running.
  QDBusConnection bus = QDBusConnection::connectToBus(busAddress, "qvtest-" + QString::number(busPid_));
  const QDBusMessage ready = bus.call(QDBusMessage::createMethodCall("org.mpris.MediaPlayer2." + name,
                                                                     "/org/mpris/MediaPlayer2", "org.quaverly.Test", "Ready"),
                                      QDBus::Block, 30000);
  // Only a time-out counts as a failure; the UnknownMethod error the fake returns shows that it is
  // ready.
  ASSERT_NE(ready.errorName(), "org.freedesktop.DBus.Error.NoReply") << "the fake player " << name.toStdString() << " answers";
}

void MprisSandbox::stopFake(const QString& name) {
  // Every entry with this name is killed, but the entries stay in fakes_ until stopAll.
  for (auto& [fakeName, fake] : fakes_)
    if (fakeName == name) {
      fake->kill();
      fake->waitForFinished(5000);
    }
  ASSERT_TRUE(waitForName("org.mpris.MediaPlayer2." + name, false));
}

QStringList MprisSandbox::fakeLog(const QString& name) const {
  return QString::fromUtf8(qvtest::readFile(dir->filePath(name + ".log"))).split('\n', Qt::SkipEmptyParts);
}

void MprisSandbox::control(const QString& name, const QString& method, const QVariant& value) const {
  QDBusConnection bus = QDBusConnection::connectToBus(busAddress, "qvtest-" + QString::number(busPid_));
  QDBusMessage m = QDBusMessage::createMethodCall("org.mpris.MediaPlayer2." + name, "/org/mpris/MediaPlayer2",
                                                  "org.quaverly.FakeControl", method);
  // Sent as a single argument, for example SetTrack with the int 2.
  m << value;
  const QDBusMessage reply = bus.call(m, QDBus::Block, 5000);
  EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method.toStdString() << ": " << reply.errorMessage().toStdString();
}

QProcessEnvironment MprisSandbox::playerEnvironment() const {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
  // The test's own dataFolder takes precedence over the sandbox's data folder.
  env.insert("QUAVERLY_DATA", dataFolder.isEmpty() ? dir->filePath("data") : dataFolder);
  env.insert("QUAVERLY_TEMP", dir->filePath("temp"));
  env.insert("QUAVERLY_MPRIS_PLAYER", wantedPlayer);
  env.insert("QUAVERLY_LIBRARY", dir->filePath("library.xml"));
  return env;
}

// The event loop runs meanwhile, so a test can serve the player (a picture over HTTP).
QString MprisSandbox::run(const QString& script, const QStringList& args) const {
  QProcess player;
  player.setProcessEnvironment(playerEnvironment());
  player.start(QStringLiteral(QV_BUILD_DIR "/players/mpris/") + script, args);
  if (!player.waitForStarted(5000) ||
      !qvtest::waitUntil([&] { return player.state() == QProcess::NotRunning; }, 15000)) {
    player.kill();
    player.waitForFinished();
    ADD_FAILURE() << "the player did not answer " << args.join(' ').toStdString();
    return {};
  }
  QString reply = QString::fromUtf8(player.readAllStandardOutput());
  // Only one trailing line end is removed, so a reply ending in a blank line keeps one newline.
  if (reply.endsWith('\n')) reply.chop(1);
  return reply;
}

}  // namespace mpristest
