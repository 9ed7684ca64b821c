// The desktop player started once as serve: every call over one kept bus connection,
// which finds players that come and go between calls, and a kept copy of the player's
// state that follows what the player announces.
#include <algorithm>

#include "BusSandbox.h"
#include "support/TestSupport.h"

namespace mpristest {
namespace {

constexpr char kFirstTrack[] = "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@%@";

class ServedPlayerTest : public BusSandbox {
 protected:
  void SetUp() override {
    BusSandbox::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    serve_.setProcessEnvironment(playerEnvironment());
    // The serve program is found under the build directory and gets the sandbox's bus through
    // playerEnvironment.
    serve_.start(QStringLiteral(QV_BUILD_DIR "/players/mpris/serve"), {});
    ASSERT_TRUE(serve_.waitForStarted(5000));
  }
  void TearDown() override {
    // Closing its input is how serve is told to finish; it must then exit with 0.
    serve_.closeWriteChannel();
    EXPECT_TRUE(serve_.waitForFinished(5000)) << "serve ends with its input";
    EXPECT_EQ(serve_.exitCode(), 0);
    BusSandbox::TearDown();
  }

  // One call in the served framing; the reply without its line end.
  QString call(const QStringList& fields) {
    // Request framing: the field count on a line, then for each field its UTF-8 byte length on a
    // line, the bytes and a line end; {"itunes", "show"} becomes 2\n6\nitunes\n4\nshow\n.
    QByteArray frame = QByteArray::number(fields.size()) + "\n";
    for (const QString& field : fields) frame += QByteArray::number(field.toUtf8().size()) + "\n" + field.toUtf8() + "\n";
    serve_.write(frame);
    QByteArray reply;
    const auto complete = [&] {
      const qsizetype eol = reply.indexOf('\n');
      // A reply is a length line, that many bytes and a line end: for 5\nhello\n the line end is
      // at 1, and 1 + 1 + 5 + 1 = 8 bytes complete it.
      return eol >= 0 && reply.size() >= eol + 1 + reply.left(eol).toLongLong() + 1;
    };
    // Each poll appends what serve has written, for up to 10 seconds.
    if (!qvtest::waitUntil([&] { return (reply += serve_.readAll(), complete()); }, 10000)) {
      ADD_FAILURE() << "no reply to " << fields.join(' ').toStdString();
      return {};
    }
    const qsizetype eol = reply.indexOf('\n');
    QString text = QString::fromUtf8(reply.mid(eol + 1, reply.left(eol).toLongLong()));
    // A line end inside the payload is dropped as well.
    if (text.endsWith('\n')) text.chop(1);
    return text;
  }
  // The same five fields a script sends.
  QString served(const QString& word) { return call({"itunes", word, "x", "x", "itunes"}); }

  // How often the fake player was asked for all the properties of an interface (with logreads).
  qsizetype askedForAll(const QString& name = "fake") const {
    // Counts the GetAll lines, which the fake logs only when started with logreads.
    const QStringList log = fakeLog(name);
    return std::count_if(log.begin(), log.end(), [](const QString& line) { return line.startsWith("GetAll "); });
  }

  // A fake that announces its changes, seen announcing by the served player: a command
  // the served player sends is announced before it is answered.
  void startAnnouncingFake(const QStringList& options = {}) {
    startFake("fake", QStringList{"signals", "logreads"} + options);
    // The command between the two shows gives the fake a change to announce while the served
    // player is listening.
    served("show");
    EXPECT_EQ(call({"plcontrol", "repeat", "off"}), "Repeat off");
    served("show");
  }

  QProcess serve_;
};

TEST_F(ServedPlayerTest, FindsPlayersThatComeAndGoBetweenCalls) {
  // Every call goes over the same serve process; players started afterwards are still found.
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), kNotPlaying);
  startFake("fake", {"playlists"});
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}),
            "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Road & Rain%@1%@%@");
  EXPECT_EQ(call({"plcontrol", "repeat", "all"}), "Repeat all");
  EXPECT_EQ(call({"itunes", "mute", "x", "x", "itunes"}), "Volume 50, muted");
  EXPECT_EQ(run("itunes", {"mute", "x", "x", "itunes"}), "Volume 50") << "a script run meanwhile shares the memory";
  EXPECT_EQ(call({"itunes", "listpl", "x", "x", "itunes"}), run("itunes", {"listpl", "x", "x", "itunes"}))
      << "the served player and a script give the same ids";
  stopFake("fake");
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), kNotPlaying);
}

TEST_F(ServedPlayerTest, FindsThePlayerAgainAfterTheSessionBusRestarted) {
  const QString playing = "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@%@";
  startFake("fake");
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), playing);
  restartBus();
  // restartBus may fail fatally, in which case the test stops here.
  if (HasFatalFailure()) return;
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), kNotPlaying) << "the player went with the old bus";
  startFake("fake");
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), playing) << "found on the new bus";
  EXPECT_EQ(call({"plcontrol", "repeat", "one"}), "Repeat one");
  // The log is the new fake's, so only the command sent after the restart is in it.
  EXPECT_EQ(fakeLog("fake"), QStringList{"Set LoopStatus Track"});
}

TEST_F(ServedPlayerTest, KeptPagesAskThePlayerNothing) {
  startAnnouncingFake();
  // With announcements seen, show and state are answered from the kept copy without any GetAll.
  const qsizetype asked = askedForAll();
  EXPECT_EQ(served("show"), kFirstTrack);
  EXPECT_EQ(served("state"), "playing%@50%@false%@off%@false%@");
  EXPECT_EQ(served("show"), kFirstTrack);
  EXPECT_EQ(askedForAll(), asked);
  EXPECT_EQ(served("volup"), "Volume 60");
  EXPECT_EQ(served("state"), "playing%@60%@false%@off%@false%@") << "a command's result shows at once";
}

// 200,000,000 microseconds is 200 seconds, shown as 3:20.
constexpr char kSeekedTo[] = "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@3:20 / 3:42%@Fake Player%@%@%@";

// One change made to the fake behind the served player's back: control sends method with value,
// then word is served until it shows expected.
struct ChangeCase {
  const char* label;
  QStringList options;
  const char* method;
  QVariant value;
  const char* word;
  const char* expected;
  // Learnt by asking the player again, not from the signal alone: what the signal does
  // not tell, and what moves the position at a time the signal does not tell.
  bool askedAgain;
};

class ChangeBehindItsBackTest : public ServedPlayerTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeBehindItsBackTest, TheNextCallShowsIt) {
  const ChangeCase& c = GetParam();
  startAnnouncingFake(c.options);
  const qsizetype asked = askedForAll();
  control("fake", c.method, c.value);
  QString shown;
  EXPECT_TRUE(qvtest::waitUntil([&] { return (shown = served(c.word)) == c.expected; }, 3000)) << shown.toStdString();
  EXPECT_EQ(askedForAll() > asked, c.askedAgain);
}

// Volume, the active playlist and a seek while paused are taken from the announcement alone; with
// invalidates the same track and volume changes are fetched again, and a seek while playing is
// asked again too.
INSTANTIATE_TEST_SUITE_P(
    Announced, ChangeBehindItsBackTest,
    ::testing::Values(
        ChangeCase{"Track", {}, "SetTrack", 1, "show",
                   "Ana Lua%@Love <3%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@%@", true},
        ChangeCase{"Paused", {}, "SetStatus", "Paused", "state", "paused%@50%@false%@off%@false%@", true},
        ChangeCase{"Stopped", {}, "SetStatus", "Stopped", "show", kNotPlaying, true},
        ChangeCase{"Volume", {}, "SetVolume", 0.8, "state", "playing%@80%@false%@off%@false%@", false},
        ChangeCase{"InvalidatedTrack", {"invalidates"}, "SetTrack", 2, "show",
                   "Ana Lua%@Última%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@%@", true},
        ChangeCase{"InvalidatedVolume", {"invalidates"}, "SetVolume", 0.3, "state",
                   "playing%@30%@false%@off%@false%@", true},
        ChangeCase{"ActivePlaylist", {"playlists"}, "SetPlaylist", 1, "show",
                   "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Quiet \"Hours\"%@2%@%@", false},
        ChangeCase{"SeekWhilePaused", {"status=Paused"}, "Seek", qlonglong(200'000'000), "show", kSeekedTo, false},
        ChangeCase{"SeekWhilePlaying", {}, "Seek", qlonglong(200'000'000), "show", kSeekedTo, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ServedPlayerTest, ThePositionCountsOnWhilePlaying) {
  startAnnouncingFake();
  const qsizetype asked = askedForAll();
  // About a second later the kept 1:07 has counted on to 1:08 with no GetAll.
  qvtest::spin(1100);
  EXPECT_EQ(served("show"), "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:08 / 3:42%@Fake Player%@%@%@");
  EXPECT_EQ(askedForAll(), asked);
}

TEST_F(ServedPlayerTest, APlayerThatNeverAnnouncesIsAskedAgainSoon) {
  startFake("fake", {"logreads"});
  EXPECT_EQ(served("show"), kFirstTrack);
  control("fake", "SetTrack", 1);
  const QString next = "Ana Lua%@Love <3%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@%@";
  // The fake does not announce, yet within two seconds the served player shows the new track.
  EXPECT_TRUE(qvtest::waitUntil([&] { return served("show") == next; }, 2000));
}

TEST_F(ServedPlayerTest, ANameTakenOverByAnotherPlayerIsAskedAgain) {
  startAnnouncingFake();
  EXPECT_EQ(served("state"), "playing%@50%@false%@off%@false%@");
  stopFake("fake");
  // The new fake under the same name starts paused; the served player must not keep the first
  // fake's playing state.
  startFake("fake", {"signals", "status=Paused"});
  QString shown;
  EXPECT_TRUE(qvtest::waitUntil([&] { return (shown = served("state")) == "paused%@50%@false%@off%@false%@"; }, 3000))
      << shown.toStdString();
}

}  // namespace
}  // namespace mpristest
