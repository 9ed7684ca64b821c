/*
 * Tests the wrappers that run player scripts, using small shell scripts written under a sandbox
 * resources folder in players/builtin. Each test writes an executable script, calls itunes,
 * qvresults or plcontrol, and reads the reply through qvtest::said. The tests check argument
 * order, the environment the child sees, UTF-8 decoding, and the single activity-log line each
 * failure adds. SetUp resets modMain, silences and clears the log, and stops any served player, so
 * no reply, setting or process carries over between tests.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "player/Scripts.h"
#include "support/LogLines.h"
#include "support/Settle.h"
#include "support/TestSupport.h"

namespace {

class ScriptsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetModMain();
    activityLog().setEcho(false);
    activityLog().clear();
    folder_ = qvtest::sandboxRoot() + "/scripts-test";
    QDir(folder_).removeRecursively();
    paths::setResourcesFolder(folder_);
    // Run after the resources folder is set, so the test starts with no player running.
    stopServedPlayer();  // nothing remembered from the test before
  }
  void TearDown() override {
    stopServedPlayer();
    paths::setResourcesFolder({});
  }

  void script(const QString& name, const QByteArray& body) {
    // Each script gets a shebang line and is written as executable; the third argument to
    // writeFile is true.
    qvtest::writeFile(folder_ + "/players/builtin/" + name, "#!/bin/sh\n" + body, true);
  }

  QString folder_;
};

TEST_F(ScriptsTest, PassesArgumentsInOrderAndReturnsReplyWithoutOneLineEnd) {
  script("itunes", "printf '%s|' \"$@\"; printf '\\n\\n'\n");
  // The integer 42 arrives as "42", and "a b" stays one argument. The script ends with two
  // newlines but the reply keeps one, so only a single line end is stripped. A successful call
  // logs nothing.
  EXPECT_EQ(qvtest::said(itunes({"show", "x", 42, "a b"})), "show|x|42|a b|\n");
  EXPECT_TRUE(activityLog().lines().isEmpty());
}

TEST_F(ScriptsTest, EachWrapperRunsTheScriptOfItsName) {
  for (const char* name : {"itunes", "qvresults", "plcontrol"})
    script(name, QByteArray("echo ") + name + "\n");
  EXPECT_EQ(qvtest::said(itunes({})), "itunes");
  EXPECT_EQ(qvtest::said(qvresults({"x"})), "qvresults");
  EXPECT_EQ(qvtest::said(plcontrol({"shuffle", "true"})), "plcontrol");
}

TEST_F(ScriptsTest, ChildSeesLibraryTempAndDataFolders) {
  modMain.itunesfile = "/music/lib.xml";
  script("itunes", "printf '%s\\n%s\\n%s' \"$QUAVERLY_LIBRARY\" \"$QUAVERLY_TEMP\" \"$QUAVERLY_DATA\"\n");
  const QStringList lines = qvtest::said(itunes({"show"})).split('\n');
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "/music/lib.xml");
  EXPECT_EQ(lines[1], paths::tempItemsFolder());
  EXPECT_EQ(lines[2], paths::dataFolder());
}

// The MPD settings reach the player as libmpdclient's own variables; settings left empty
// keep whatever Quaverly was started with.
TEST_F(ScriptsTest, ChildSeesMPDsAddressFromTheSettingsElseTheInheritedOne) {
  script("itunes", "printf '%s|%s|%s' \"$MPD_HOST\" \"$MPD_PORT\" \"$MPD_PASSWORD\"\n");
  const QString inherited = qEnvironmentVariable("MPD_HOST") + "|" + qEnvironmentVariable("MPD_PORT") + "|" +
                            qEnvironmentVariable("MPD_PASSWORD");
  // With the settings empty, the child sees whatever this test process inherited.
  EXPECT_EQ(qvtest::said(itunes({"show"})), inherited);
  // The blanks around the host are trimmed, the numeric port arrives as text, and the blank inside
  // the password is kept.
  modMain.mpdHost = " 127.0.0.1 ";
  modMain.mpdPort = 6601;
  modMain.mpdPassword = "pa ss";
  EXPECT_EQ(qvtest::said(itunes({"show"})), "127.0.0.1|6601|pa ss");
}

TEST_F(ScriptsTest, ChildSeesTheChosenDesktopPlayerElseTheInheritedOne) {
  script("itunes", "printf '%s' \"$QUAVERLY_MPRIS_PLAYER\"\n");
  EXPECT_EQ(qvtest::said(itunes({"show"})), qEnvironmentVariable("QUAVERLY_MPRIS_PLAYER"));
  // The blanks are trimmed here too.
  modMain.mprisPlayer = " vlc ";
  EXPECT_EQ(qvtest::said(itunes({"show"})), "vlc");
}

TEST_F(ScriptsTest, ReplyIsReadAsUtf8) {
  // The script writes raw UTF-8 bytes as octal escapes, and the reply must decode them to the
  // characters in the expectation.
  script("itunes", "printf 'Beyonc\\303\\251 \\343\\201\\202'\n");
  EXPECT_EQ(qvtest::said(itunes({"show"})), QString::fromUtf8("Beyonc\u00e9 \u3042"));
}

TEST_F(ScriptsTest, MissingScriptGivesEmptyReplyAndOneLogLine) {
  // A missing script gives an empty reply, and the log line names the full path that was tried.
  EXPECT_EQ(qvtest::said(plcontrol({"repeat", "one"})), "");
  ASSERT_EQ(activityLog().lines().size(), 1);
  EXPECT_TRUE(activityLog().lines()[0].endsWith(
      "] Player script plcontrol failed: not found at " + folder_ + "/players/builtin/plcontrol"));
}

TEST_F(ScriptsTest, CrashingScriptGivesEmptyReply) {
  // The output written before the crash is dropped, and the reply is empty.
  script("itunes", "echo partial\nkill -SEGV $$\n");
  EXPECT_EQ(qvtest::said(itunes({"show"})), "");
  ASSERT_EQ(activityLog().lines().size(), 1);
  EXPECT_TRUE(activityLog().lines()[0].endsWith("] Player script itunes failed: crashed"));
}

TEST_F(ScriptsTest, HangingScriptIsKilledAfterTheTimeout) {
  script("qvresults", "exec sleep 30\n");
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(qvtest::said(qvresults({"createplaylist", "x"})), "");
  // The call must take at least the timeout less 100 ms, and must return within 3 s after the
  // timeout.
  EXPECT_LT(clock.elapsed(), kScriptTimeoutMs + 3000);
  EXPECT_GE(clock.elapsed(), kScriptTimeoutMs - 100);
  ASSERT_EQ(activityLog().lines().size(), 1);
  EXPECT_TRUE(activityLog().lines()[0].endsWith(
      "] Player script qvresults failed: no answer within 10 seconds"));
}

}  // namespace
