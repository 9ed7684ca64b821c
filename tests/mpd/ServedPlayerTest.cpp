// The MPD player started once as serve: calls in frames over one kept connection to
// MPD, which it makes again when MPD went away.
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>
#include <QThread>
#include <cstdlib>

#include "MpdFixture.h"

namespace mpdtest {
namespace {

class ServedPlayerTest : public MpdFixture {
 protected:
  void SetUp() override {
    MpdFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    serve_.setProcessEnvironment(playerEnvironment());
    serve_.start(QStringLiteral(QV_BUILD_DIR "/players/mpd/serve"), {});
    ASSERT_TRUE(serve_.waitForStarted(5000));
  }
  void TearDown() override {
    serve_.closeWriteChannel();
    EXPECT_TRUE(serve_.waitForFinished(5000)) << "serve ends with its input";
    EXPECT_EQ(serve_.exitCode(), 0);
    MpdFixture::TearDown();
  }

  // One call in the framing of the served players; the reply without its line end.
  QString call(const QStringList& fields) {
    QByteArray frame = QByteArray::number(fields.size()) + "\n";
    for (const QString& field : fields) {
      const QByteArray bytes = field.toUtf8();
      frame += QByteArray::number(bytes.size()) + "\n" + bytes + "\n";
    }
    serve_.write(frame);
    QByteArray reply;
    qsizetype length = -1;
    while (length < 0 || reply.size() < reply.indexOf('\n') + 1 + length + 1) {
      if (!serve_.waitForReadyRead(10000)) {
        ADD_FAILURE() << "no reply to " << fields.join(' ').toStdString();
        return {};
      }
      reply += serve_.readAll();
      if (length < 0 && reply.contains('\n')) length = reply.left(reply.indexOf('\n')).toLongLong();
    }
    QString text = QString::fromUtf8(reply.mid(reply.indexOf('\n') + 1, length));
    if (text.endsWith('\n')) text.chop(1);
    return text;
  }

  // MPD tells its idle clients of a change just after answering the client that made it;
  // a user's next page comes long after. Another round trip to MPD stands for that time.
  void letMpdTell() const { mpd->state(); }
  // Takes in every notice of the changes made so far: MPD sends the first one at once,
  // the others together when the player waits again, after its next call, and on a busy
  // machine later still. A call that asks MPD nothing shows that the player caught up,
  // once MPD itself is done: its decoder opens a song it was told to play on a thread of
  // its own and reports that as one more change, on a busy machine long after the play.
  void settle() {
    QDeadlineTimer deadline(20000);
    for (MpdState s = mpd->state(); s.state != "stop" && !s.decoded; s = mpd->state()) {
      ASSERT_FALSE(deadline.hasExpired()) << "MPD's decoder did not open " << s.songUri.toStdString();
      QThread::msleep(20);
    }
    for (int round = 0; round < 10; ++round) {
      letMpdTell();
      const int asked = mpd->timesAsked("status");
      call({"itunes", "show", "x", "x", "itunes"});
      if (round > 0 && mpd->timesAsked("status") == asked) break;
    }
    letMpdTell();
  }

  QProcess serve_;
};

TEST_F(ServedPlayerTest, AnswersEveryScriptOverOneProcess) {
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), kNotPlaying);
  EXPECT_EQ(call({"plcontrol", "repeat", "all"}), "Repeat all");
  EXPECT_EQ(call({"itunes", "setvolume", "35", "x", "itunes"}), "Volume 35");
  call({"itunes", "playpause", "x", "x", "itunes"});
  EXPECT_EQ(call({"itunes", "state", "x", "x", "itunes"}), "playing%@35%@false%@all%@false%@");
  EXPECT_EQ(mpd->state().volume, 35);
  EXPECT_EQ(call({"itunes", "setvolume", "loud", "x", "itunes"}), "Volume takes a number from 0 to 100.");
  EXPECT_EQ(call({"qvresults", "createplaylist", "x"}), run("qvresults", {"createplaylist", "x"}))
      << "the served player and a script give the same ids";
}

TEST_F(ServedPlayerTest, IdsGivenByAScriptMeanwhileAreTakenUp) {
  call({"itunes", "listpl", "x", "x", "itunes"});
  mpd->command({"playlistadd", "Later", kCoverFileUri});
  const QString later = playlistId("Later");  // given by a script run on its own
  mpd->command({"playlistadd", "Latest", kCoverFileUri});
  call({"itunes", "listpl", "x", "x", "itunes"});
  EXPECT_EQ(playlistId("Later"), later);
  EXPECT_NE(playlistId("Latest"), later);
  call({"itunes", "playplaylist", later, "x", "itunes"});
  EXPECT_EQ(mpd->state().queue, QStringList{kCoverFileUri});
}

TEST_F(ServedPlayerTest, AKeptConnectionIsMadeAgainAfterMpdRestarts) {
  call({"itunes", "playpause", "x", "x", "itunes"});
  mpd->stop();
  EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}),
            "unreachable\tMPD at 127.0.0.1:" + QString::number(mpd->port()) + "\tConnection refused");
  ASSERT_TRUE(mpd->start()) << mpd->error().toStdString();
  EXPECT_EQ(call({"plcontrol", "shuffle", "true"}), "Shuffle on");
  EXPECT_TRUE(mpd->state().random);
  mpd->stop();
  ASSERT_TRUE(mpd->start()) << mpd->error().toStdString();
  EXPECT_EQ(call({"plcontrol", "shuffle", "false"}), "Shuffle off") << "the first call after a restart reconnects";
  EXPECT_FALSE(mpd->state().random);
}

// Served, the kept connection and the one watching MPD's changes share the call's time.
TEST_F(ServedPlayerTest, APortThatNeverGreetsIsATimeoutWithinTheLimit) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  playerPort = silent.serverPort();
  serve_.kill();
  serve_.waitForFinished();
  serve_.setProcessEnvironment(playerEnvironment());
  serve_.start(QStringLiteral(QV_BUILD_DIR "/players/mpd/serve"), {});
  ASSERT_TRUE(serve_.waitForStarted(5000));
  const QString timeout = "unreachable\tMPD at 127.0.0.1:" + QString::number(playerPort) + "\tTimeout";
  for (int i = 0; i < 2; ++i) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), timeout);
    EXPECT_LT(clock.elapsed(), 7000);
  }
}

TEST_F(ServedPlayerTest, ChangesBehindItsBackShowAfterMpdRestarts) {
  call({"itunes", "playpause", "x", "x", "itunes"});
  call({"itunes", "show", "x", "x", "itunes"});
  mpd->stop();
  ASSERT_TRUE(mpd->start()) << mpd->error().toStdString();
  EXPECT_EQ(call({"itunes", "state", "x", "x", "itunes"}), run("itunes", {"state", "x", "x", "itunes"}));
  mpd->command({"setvol", "20"});
  letMpdTell();
  EXPECT_EQ(call({"itunes", "state", "x", "x", "itunes"}), run("itunes", {"state", "x", "x", "itunes"}))
      << "the player watches the restarted MPD for changes";
}

// The m:ss elapsed of a now-playing reply, in seconds.
int elapsedSeconds(const QString& reply) {
  const QStringList time = reply.split("%@").value(5).split(" / ").value(0).split(':');
  return time.size() == 2 ? time[0].toInt() * 60 + time[1].toInt() : -1;
}

TEST_F(ServedPlayerTest, PagesAfterTheFirstAreAnsweredWithoutAskingMpd) {
  call({"itunes", "playpause", "x", "x", "itunes"});
  call({"itunes", "playpause", "x", "x", "itunes"});
  settle();
  const QString paused = call({"itunes", "show", "x", "x", "itunes"});
  const int asked = mpd->timesAsked("status");
  ASSERT_GT(asked, 0) << "MPD logs the commands it runs";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(call({"itunes", "show", "x", "x", "itunes"}), paused);
  EXPECT_EQ(call({"itunes", "state", "x", "x", "itunes"}), run("itunes", {"state", "x", "x", "itunes"}));
  EXPECT_EQ(call({"itunes", "currentsongid", "x", "x", "itunes"}), trackId(kEmbeddedPictureUri));
  EXPECT_EQ(mpd->timesAsked("status"), asked + 1) << "only the script run on its own asked";

  EXPECT_EQ(call({"plcontrol", "shuffle", "true"}), "Shuffle on");
  EXPECT_EQ(call({"itunes", "state", "x", "x", "itunes"}), run("itunes", {"state", "x", "x", "itunes"}));
  EXPECT_EQ(mpd->timesAsked("status"), asked + 3) << "after its own command the player asks again, once";
}

TEST_F(ServedPlayerTest, ElapsedTimeMovesOnWhilePlayingWithoutAskingMpd) {
  call({"itunes", "playpause", "x", "x", "itunes"});
  settle();
  const int first = elapsedSeconds(call({"itunes", "show", "x", "x", "itunes"}));
  const int asked = mpd->timesAsked("status");
  ASSERT_GT(asked, 0) << "MPD logs the commands it runs";
  QThread::msleep(2100);
  const int later = elapsedSeconds(call({"itunes", "show", "x", "x", "itunes"}));
  EXPECT_EQ(mpd->timesAsked("status"), asked);
  EXPECT_GE(later, first + 2);
  EXPECT_LE(later, first + 3);
  const int mpdSeconds = int(mpd->state().elapsedMs / 1000);
  EXPECT_LE(std::abs(mpdSeconds - later), 1) << "MPD at " << mpdSeconds << " s, the player at " << later << " s";
}

// A change another client of MPD makes shows at the next call: the served player's reply
// is the one a script run on its own gives, which asks MPD.
struct ChangeBehindTheBack {
  QStringList command;
};

class ChangedBehindTheBackTest : public ServedPlayerTest, public ::testing::WithParamInterface<ChangeBehindTheBack> {};

TEST_P(ChangedBehindTheBackTest, ShowsAtTheNextCall) {
  call({"itunes", "playpause", "x", "x", "itunes"});
  call({"itunes", "playpause", "x", "x", "itunes"});
  settle();
  const int asked = mpd->timesAsked("status");
  ASSERT_GT(asked, 0) << "MPD logs the commands it runs";
  call({"itunes", "show", "x", "x", "itunes"});
  ASSERT_EQ(mpd->timesAsked("status"), asked) << "the served player answers from what it kept";

  mpd->command(GetParam().command);
  letMpdTell();
  for (const char* word : {"show", "state"})
    EXPECT_EQ(call({"itunes", word, "x", "x", "itunes"}), run("itunes", {word, "x", "x", "itunes"}))
        << word << " after " << GetParam().command.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(AnotherClient, ChangedBehindTheBackTest,
                         ::testing::Values(ChangeBehindTheBack{{"next"}}, ChangeBehindTheBack{{"setvol", "20"}},
                                           ChangeBehindTheBack{{"random", "1"}}, ChangeBehindTheBack{{"repeat", "1"}},
                                           ChangeBehindTheBack{{"stop"}}, ChangeBehindTheBack{{"clear"}},
                                           ChangeBehindTheBack{{"seek", "0", "30"}}),
                         [](const auto& info) { return info.param.command.join('_').toStdString(); });

}  // namespace
}  // namespace mpdtest
