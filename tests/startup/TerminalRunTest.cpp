// The program as a terminal or a service manager runs it: its texts and exit codes, the
// phone's QR code from --qr, a headless server that needs no display, and the clean end
// of SIGTERM and SIGINT.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "app/MachineAddress.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "app/PrefsStore.h"
#include "db/Sqlite.h"
#include "server/QtPrinters.h"
#include "support/QrDecode.h"
#include "support/QuaverlyProcess.h"
#include "support/TestSupport.h"

namespace {

// The built program. It shares this test's private folders (the environment it
// inherits), so its settings are written here with SetPrefs.
class TerminalRun : public ::testing::Test {
 protected:
  void SetUp() override {
    resetModMain();
    QFile::remove(prefsFilePath());
    QFile::remove(legacyPrefsFilePath());
    QFile::remove(paths::dataFile(QStringLiteral("Quaverly.sdb")));
    port = qvtest::freePort();
    // No display, and a platform that needs one: a window, or an application object
    // that wants a display, could not start.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    quaverly.setEnvironment(env);
  }

  // Settings of a user of the demo library, with its track database built at start.
  PrefsArgs demoSettings() const {
    PrefsArgs s;
    s.listenIPAddress = "127.0.0.1";
    s.listenPort = 8080;
    s.plainStyle = true;
    s.useDB = true;
    s.autoLoadDB = true;
    s.pageResults = true;
    s.resultsPerPage = 20;
    s.browseMode = "genre";
    s.iTunesFile = QStringLiteral(QV_SOURCE_DIR "/resources/demo/iTunes Music Library.xml");
    return s;
  }

  // Runs it to its end: its exit code, standard output and standard error.
  struct Ran {
    int code;
    QString out, err;
  };
  Ran run(const QStringList& arguments) {
    if (!quaverly.start(arguments) || !quaverly.waitForEnd()) return {-1, {}, {}};
    QProcess& p = quaverly.process();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }
  QString listening() const { return "Auto-Start. Listening on 127.0.0.1:" + QString::number(port); }
  // The last lines of the log.
  QStringList lastMessages(int count) {
    const QStringList all = quaverly.messages();
    return all.mid(all.size() - count);
  }

  quint16 port = 0;
  qvtest::QuaverlyProcess quaverly;
};

TEST_F(TerminalRun, TellsItsVersionAndOptions) {
  const Ran version = run({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, QStringLiteral("Quaverly " QUAVERLY_VERSION "\n"));
  const Ran help = run({"--help"});
  EXPECT_EQ(help.code, 0);
  for (const char* option : {"--headless", "--port <N>", "--listen <address>", "--qr", "--version", "--help"})
    EXPECT_TRUE(help.out.contains(QLatin1String(option))) << option;
  const Ran wrong = run({"--bogus"});
  EXPECT_EQ(wrong.code, 2);
  EXPECT_EQ(wrong.out, QString());
  EXPECT_EQ(wrong.err, QStringLiteral("Unknown option 'bogus'.\nTry 'quaverly --help' for more information.\n"));
  EXPECT_FALSE(QFile::exists(prefsFilePath())) << "nothing ran";
}

TEST_F(TerminalRun, QrPrintsTheCodeOfTheAddressItPrints) {
  if (const QString missing = qvtest::missingQrReader(); !missing.isEmpty()) GTEST_SKIP() << missing.toStdString();
  const QString p = QString::number(port);
  // The listening address when it is one of the machine's own.
  Ran qr = run({"--qr", "--listen", "192.0.2.7", "--port", p});
  const QString url = "http://192.0.2.7:" + p + "/app/";
  EXPECT_EQ(qr.code, 0);
  ASSERT_TRUE(qr.out.endsWith("\n" + url + "\n")) << qr.out.toStdString();
  EXPECT_EQ(qvtest::decodeQrBlocks(qr.out.left(qr.out.size() - url.size() - 1)), url);
  EXPECT_EQ(qr.err, QString());

  // Loopback, with DNS-SD off in the settings: the machine's LAN address, and a warning.
  PrefsArgs s = demoSettings();
  s.listenPort = port;
  s.noDNSSD = true;
  SetPrefs(s);
  qr = run({"--qr"});
  const QString lan = "http://" + detectMachineAddress().value_or("127.0.0.1") + ":" + p + "/app/";
  EXPECT_EQ(qr.code, 0);
  ASSERT_TRUE(qr.out.endsWith("\n" + lan + "\n")) << qr.out.toStdString();
  EXPECT_EQ(qvtest::decodeQrBlocks(qr.out.left(qr.out.size() - lan.size() - 1)), lan);
  EXPECT_EQ(qr.err, QStringLiteral("Quaverly listens on 127.0.0.1 only, where no phone reaches it: set another "
                                   "Listening IP Address in the settings, or start it with --listen.\n"));
}

// The process ids of a process's children, from /proc.
QList<pid_t> childrenOf(qint64 parent) {
  QList<pid_t> children;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const pid_t pid = pid_t(entry.toInt(&number));
    if (!number) continue;
    const QByteArray stat = qvtest::readFile("/proc/" + entry + "/stat");
    // pid (name) state ppid ...: the name may hold spaces, so read after its ")".
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 1 && fields[1].toLongLong() == parent) children << pid;
  }
  return children;
}

class SignalEnd : public TerminalRun, public ::testing::WithParamInterface<int> {};

// Served, with the track database open and the built-in player running: the signal
// stops the player, closes the database and the socket, and the exit is a clean one.
TEST_P(SignalEnd, EndsCleanly) {
  const int signal = GetParam();
  const QString name = signal == SIGTERM ? QStringLiteral("SIGTERM") : QStringLiteral("SIGINT");
  SetPrefs(demoSettings());  // automatic start off: headless listens all the same
  // A player that Quaverly leaves behind comes to this process, unreaped, instead of to
  // init, where it would vanish unseen.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  ASSERT_TRUE(quaverly.start({"--headless", "--listen", "127.0.0.1", "--port", QString::number(port)}));
  ASSERT_TRUE(quaverly.waitForLine(listening())) << quaverly.messages().join('\n').toStdString();
  ASSERT_TRUE(quaverly.waitForLine(QStringLiteral("DBLoad: Database searches are available")));
  const QByteArray page = qvtest::exchange(port, "GET /show HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 20000);
  EXPECT_TRUE(page.contains("Not playing.  Please click play/pause.")) << page.toStdString();
  const QList<pid_t> players = childrenOf(quaverly.process().processId());
  ASSERT_EQ(players.size(), 1) << "the served player";

  ::kill(pid_t(quaverly.process().processId()), signal);
  ASSERT_TRUE(quaverly.waitForEnd());
  EXPECT_EQ(quaverly.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(quaverly.process().exitCode(), 0);
  EXPECT_EQ(lastMessages(3), QStringList({"Quitting on " + name, "Database closed", "Socket closed"}));
  // Quaverly waited for its player's end: no process is left, not even one to reap.
  EXPECT_EQ(::kill(players[0], 0), -1);
  if (::waitpid(players[0], nullptr, WNOHANG) == players[0]) ADD_FAILURE() << "the player was left running";
  prctl(PR_SET_CHILD_SUBREAPER, 0);

  // Nothing lost: the database is whole, and the settings keep their own port.
  EXPECT_FALSE(QFile::exists(paths::dataFile(QStringLiteral("Quaverly.sdb-journal"))));
  const sqlite::Connection db(paths::dataFile(QStringLiteral("Quaverly.sdb")), false);
  const auto answer = [&](const char* sql) {
    sqlite::Statement statement(db, QLatin1String(sql));
    return statement.step() ? statement.row().text(0) : QString();
  };
  EXPECT_EQ(answer("PRAGMA integrity_check"), QStringLiteral("ok"));
  EXPECT_EQ(answer("SELECT count(*) FROM Tracks"), QStringLiteral("60"));
  GetPrefs();
  EXPECT_EQ(modMain.listenport, 8080);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEnd, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) { return info.param == SIGTERM ? "SIGTERM" : "SIGINT"; });

// With a window (offscreen here) a signal ends the program as the Quit button does.
TEST_F(TerminalRun, TheWindowEndsAsQuitDoesOnSigint) {
  PrefsArgs s = demoSettings();
  s.listenPort = port;
  s.autoStart = true;
  s.useDB = false;
  SetPrefs(s);
  QProcessEnvironment env = quaverly.environment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  quaverly.setEnvironment(env);
  ASSERT_TRUE(quaverly.start({}));
  ASSERT_TRUE(quaverly.waitForLine(listening())) << quaverly.messages().join('\n').toStdString();
  ::kill(pid_t(quaverly.process().processId()), SIGINT);
  ASSERT_TRUE(quaverly.waitForEnd());
  EXPECT_EQ(quaverly.process().exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(quaverly.process().exitCode(), 0);
  EXPECT_EQ(lastMessages(3), QStringList({"Quitting on SIGINT", "Error closing database", "Socket closed"}));
}

}  // namespace
