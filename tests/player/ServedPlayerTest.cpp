// A player folder with serve: one process answers every call, and each way it can fail
// costs one call and one log line, never a hang or a crash of Quaverly.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <csignal>
#include <unistd.h>

#include "app/ModMain.h"
#include "app/Paths.h"
#include "player/Scripts.h"
#include "support/LogLines.h"
#include "support/Settle.h"
#include "support/TestSupport.h"

namespace {

class ServedPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetModMain();
    qvtest::clearLog();
    folder_ = qvtest::sandboxRoot() + "/served-test";
    QDir(folder_).removeRecursively();
    QDir().mkpath(folder_ + "/players/builtin");
    ASSERT_TRUE(QFile::link(QStringLiteral(QV_SCRIPTED_SERVE), folder_ + "/players/builtin/serve"));
    QFile::remove(callLog());
    paths::setResourcesFolder(folder_);
    stopServedPlayer();  // nothing remembered from the test before
  }
  void TearDown() override {
    stopServedPlayer();
    paths::setResourcesFolder({});
  }

  static QString callLog() { return paths::dataFolder() + "/serve-calls.log"; }
  // A stopped player is given a moment to end by itself before it is killed.
  static bool ends(qint64 pid) { return qvtest::waitUntil([&] { return ::kill(pid_t(pid), 0) != 0; }); }
  static qint64 servedPid() { return qvtest::said(itunes({"pid"})).toLongLong(); }

  QString folder_;
};

TEST_F(ServedPlayerTest, OneProcessAnswersTheCallsOfAllThreeScripts) {
  const QString pid = qvtest::said(itunes({"pid", "x", "x", "usedb"}));
  EXPECT_EQ(qvtest::said(qvresults({"pid", 7})), pid);
  EXPECT_EQ(qvtest::said(plcontrol({"pid"})), pid);
  EXPECT_EQ(QString::fromUtf8(qvtest::readFile(callLog())),
            "itunes|pid|x|x|usedb\nqvresults|pid|7\nplcontrol|pid\n");
  EXPECT_EQ(qvtest::logMessages(), QStringList());
}

TEST_F(ServedPlayerTest, EveryByteValueAndLineEndTravelsIntactBothWays) {
  QString all;
  for (int c = 1; c <= 255; ++c) all += QChar(c);
  EXPECT_EQ(qvtest::said(itunes({"echo", all})), all);
  // One trailing line end goes, as from a script's output; the others stay.
  EXPECT_EQ(qvtest::said(itunes({"echo", "a\r\nb\n\nc\r\n\r\n"})), "a\r\nb\n\nc\r\n");
  EXPECT_EQ(qvtest::said(itunes({"echo", "\n"})), "");
  EXPECT_EQ(qvtest::logMessages(), QStringList());
}

TEST_F(ServedPlayerTest, APlayerKilledBetweenCallsIsStartedAgainAtTheNextCall) {
  const qint64 first = servedPid();
  ASSERT_GT(first, 0);
  ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
  ::usleep(200'000);
  EXPECT_EQ(qvtest::said(itunes({"echo", "still here"})), "still here");
  EXPECT_NE(servedPid(), first);
  EXPECT_EQ(qvtest::logMessages(), QStringList({"Player serve crashed; starting it again"}));
}

TEST_F(ServedPlayerTest, APlayerThatEndsBetweenCallsIsStartedAgainAtTheNextCall) {
  const qint64 first = servedPid();
  ASSERT_EQ(::kill(pid_t(first), SIGTERM), 0);
  qvtest::spin(200);  // the event loop may notice the end before the next call
  EXPECT_EQ(qvtest::said(itunes({"echo", "back"})), "back");
  EXPECT_EQ(qvtest::logMessages(), QStringList({"Player serve crashed; starting it again"}));
}

struct FailureCase {
  const char* word;
  const char* logLine;
};

class ServedPlayerFailure : public ServedPlayerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ServedPlayerFailure, GivesAnEmptyReplyOneLogLineAndAFreshPlayerNextCall) {
  const qint64 before = servedPid();
  EXPECT_EQ(qvtest::said(qvresults({GetParam().word, "x"})), "");
  EXPECT_EQ(qvtest::logMessages(), QStringList({GetParam().logLine}));
  EXPECT_EQ(qvtest::said(itunes({"echo", "next"})), "next");
  EXPECT_NE(servedPid(), before);
  EXPECT_EQ(qvtest::logMessages().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ServedPlayerFailure,
    ::testing::Values(FailureCase{"exit", "Player serve failed on qvresults: exited with code 3"},
                      FailureCase{"garbage", "Player serve failed on qvresults: malformed reply"},
                      FailureCase{"twice", "Player serve failed on qvresults: more than one reply"}),
    [](const auto& info) { return std::string(info.param.word); });

TEST_F(ServedPlayerTest, SeveralCallsAtOnceAreAnsweredInOrder) {
  const QString pid = qvtest::said(itunes({"pid"}));
  EXPECT_EQ(qvtest::said(runScriptEach("qvresults", {{"echo", "a"}, {"echo", "b\n"}, {"pid"}})), QStringList({"a", "b", pid}));
  EXPECT_EQ(QString::fromUtf8(qvtest::readFile(callLog())),
            "itunes|pid\nqvresults|echo|a\nqvresults|echo|b\n\nqvresults|pid\n");
  EXPECT_EQ(qvtest::logMessages(), QStringList());
}

// Far more than a pipe holds, each way: the calls go while the replies are taken in.
TEST_F(ServedPlayerTest, CallsAndRepliesBeyondWhatAPipeHoldsNeverWaitOnEachOther) {
  QList<QVariantList> calls;
  QStringList expected;
  for (int n = 0; n < 40; ++n) {
    const QString text = QString(100'000, QChar('a' + n % 26));
    calls.append(QVariantList{"echo", text});
    expected << text;
  }
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(qvtest::said(runScriptEach("qvresults", calls)), expected);
  EXPECT_LT(clock.elapsed(), kScriptTimeoutMs);
  EXPECT_EQ(qvtest::logMessages(), QStringList());
}

TEST_F(ServedPlayerTest, AFailureAmongSeveralCallsEmptiesTheRestWithOneLogLine) {
  const qint64 before = servedPid();
  EXPECT_EQ(qvtest::said(runScriptEach("qvresults", {{"echo", "a"}, {"exit"}, {"echo", "c"}})), QStringList({"a", "", ""}));
  EXPECT_EQ(qvtest::logMessages(), QStringList({"Player serve failed on qvresults: exited with code 3"}));
  EXPECT_EQ(qvtest::said(itunes({"echo", "next"})), "next");
  EXPECT_NE(servedPid(), before);
}

// One call waits out the limit; while the player does not answer, every call is answered
// at once with the message, and a probe in the background finds it answering again.
TEST_F(ServedPlayerTest, AHangingPlayerIsKilledAfterTheTimeLimitAndIsAskedAgainInTheBackground) {
  const qint64 hung = servedPid();
  QElapsedTimer clock;
  clock.start();
  const PlayerReply waited = qvtest::settle(itunes({"hang"}));
  EXPECT_GE(clock.elapsed(), kScriptTimeoutMs);
  EXPECT_LT(clock.elapsed(), kScriptTimeoutMs + 3000);
  EXPECT_EQ(waited.text, "");
  ASSERT_TRUE(waited.unavailable);
  const QRegularExpression message("^The player builtin is not answering \\(since \\d\\d:\\d\\d:\\d\\d\\)$");
  EXPECT_TRUE(message.match(*waited.unavailable).hasMatch()) << waited.unavailable->toStdString();
  EXPECT_TRUE(ends(hung));  // gone, not left behind

  // Answered at once now, with the same message; a command as well.
  clock.restart();
  const async::Task<PlayerReply> read = itunes({"echo", "meanwhile"});
  EXPECT_TRUE(read.done());
  EXPECT_EQ(read.result().unavailable, waited.unavailable);
  EXPECT_EQ(qvtest::settle(plcontrol({"shuffle", "true"})).unavailable, waited.unavailable);

  ASSERT_TRUE(qvtest::waitUntil([] { return PlayerChannel::instance().answering(); }, 10000));
  EXPECT_EQ(qvtest::said(itunes({"echo", "awake"})), "awake");
  EXPECT_EQ(qvtest::logMessages(), QStringList({"Player serve failed on itunes: no answer within 10 seconds",
                                                "The player builtin is answering again"}));
}

// A player that exits at every call is started again at once after its first failure,
// then after pauses that double, one log line each; reads meanwhile are answered at once.
TEST_F(ServedPlayerTest, APlayerThatFailsAtEveryCallIsStartedAgainAfterGrowingPauses) {
  PlayerChannel::instance().setTimeouts(kScriptTimeoutMs, 100, 200, 800);
  EXPECT_EQ(qvtest::said(itunes({"echo", "before"})), "before");
  qvtest::writeFile(paths::dataFolder() + "/serve-exits", "");
  EXPECT_EQ(qvtest::said(itunes({"show"})), "");  // the first failure: started again at the next call
  const PlayerReply second = qvtest::settle(itunes({"show"}));
  ASSERT_TRUE(second.unavailable);
  const async::Task<PlayerReply> meanwhile = itunes({"show"});
  EXPECT_TRUE(meanwhile.done());
  EXPECT_EQ(meanwhile.result().unavailable, second.unavailable);
  const auto pauseLine = [](int failures, const char* seconds) {
    return "The player failed " + QString::number(failures) + " calls in a row; trying again in " + seconds +
           " seconds";
  };
  ASSERT_TRUE(qvtest::waitUntil([&] { return qvtest::logMessages().contains(pauseLine(5, "0.8")); }, 10000));
  QFile::remove(paths::dataFolder() + "/serve-exits");
  ASSERT_TRUE(qvtest::waitUntil([] { return PlayerChannel::instance().answering(); }, 10000));
  EXPECT_EQ(qvtest::said(itunes({"echo", "after"})), "after");
  PlayerChannel::instance().setTimeouts(kScriptTimeoutMs, PlayerChannel::kProbeIntervalMs,
                                        PlayerChannel::kFirstPauseMs, PlayerChannel::kLongestPauseMs);

  const QStringList log = qvtest::logMessages();
  const QStringList expectedStart = {"Player serve failed on itunes: exited with code 3",
                                     "Player serve failed on itunes: exited with code 3", pauseLine(2, "0.2"),
                                     pauseLine(3, "0.4"), pauseLine(4, "0.8"), pauseLine(5, "0.8")};
  EXPECT_EQ(log.mid(0, expectedStart.size()), expectedStart);
  EXPECT_EQ(log.last(), "The player builtin is answering again");
  // One start of the player for the first failure, one for each pause and one for the
  // probe that found it answering; none for the reads answered meanwhile.
  const qsizetype starts = 1 + log.filter("calls in a row").size() + 1;
  EXPECT_EQ(QString::fromUtf8(qvtest::readFile(callLog())).count("itunes|show"), starts);
}

TEST_F(ServedPlayerTest, ChoosingAnotherPlayerStopsTheServedOneAndTakesEffectAtTheNextCall) {
  const qint64 served = servedPid();
  const QString own = qvtest::sandboxRoot() + "/own-player";
  qvtest::writeFile(own + "/itunes", "#!/bin/sh\nprintf 'own:%s|' \"$@\"\n", true);
  modMain.player = own;
  EXPECT_EQ(qvtest::said(itunes({"show", "x", "x", "itunes"})), "own:show|own:x|own:x|own:itunes|");
  EXPECT_TRUE(ends(served));
  modMain.player = QString();
  EXPECT_GT(servedPid(), 0);
  EXPECT_EQ(qvtest::logMessages(), QStringList());
}

TEST_F(ServedPlayerTest, AChangedLibraryStartsTheServedPlayerAgainWithTheNewEnvironment) {
  const qint64 first = servedPid();
  modMain.itunesfile = "/elsewhere/library.xml";
  EXPECT_NE(servedPid(), first);
  EXPECT_TRUE(ends(first));
}

}  // namespace
