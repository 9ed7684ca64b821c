// Ids that outlive MPD's own, and failures as the user reads them.
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QFile>
#include <map>

#include "MpdFixture.h"

namespace mpdtest {
namespace {

class StableIdsTest : public MpdFixture {
 protected:
  // Maps every URI in MPD's database to the id the player gives it; a std::map is ordered by URI,
  // so two snapshots compare equal with == whenever each URI keeps its id.
  std::map<QString, QString> trackIds() const {
    std::map<QString, QString> ids;
    for (const QString& uri : mpd->databaseUris()) ids[uri] = trackId(uri);
    return ids;
  }
};

TEST_F(StableIdsTest, IdsOutliveAnMpdRestartAndADatabaseUpdate) {
  // Adds the fourth generated song to a stored playlist "Mix", so "Mix" exists and has an id
  // before MPD restarts.
  mpd->command({"playlistadd", "Mix", generatedSongs()[3].uri});
  const QString mix = playlistId("Mix"), library = playlistId("Library");
  const auto before = trackIds();
  ASSERT_EQ(before.size(), generatedSongs().size());

  mpd->stop();
  // Removing the state file as well means MPD also comes back without its queue and modes.
  QFile::remove(mpdFolder() + "/database");  // a rescan gives every song a new MPD id
  QFile::remove(mpdFolder() + "/state");
  ASSERT_TRUE(mpd->start()) << mpd->error().toStdString();
  EXPECT_EQ(trackIds(), before);
  EXPECT_EQ(playlistId("Mix"), mix);
  EXPECT_EQ(playlistId("Library"), library);

  const QString added = "Mixed/added.flac";
  ASSERT_TRUE(QFile::copy(mpd->musicFolder() + "/" + kCoverFileUri, mpd->musicFolder() + "/" + added));
  // The update is expected to find one song more than the generated set: the copied file.
  ASSERT_TRUE(mpd->updateDatabase(int(generatedSongs().size()) + 1)) << mpd->error().toStdString();
  auto after = trackIds();
  // Taken out of the map before comparing, so the check below proves that each song from before
  // keeps its id.
  const QString newId = after[added];
  after.erase(added);
  EXPECT_EQ(after, before);
  int highest = 0;
  for (const auto& [uri, id] : before) highest = std::max(highest, id.toInt());
  // A new song gets the next id after the highest one already given: with ids 1 to 5 before, the
  // added file gets 6.
  EXPECT_EQ(newId.toInt(), highest + 1);
}

TEST_F(MpdFixture, StoppedMpdIsUnreachableAndTheNextCallReconnects) {
  // A first call reaches MPD while it runs; every call after the stop must report the refusal,
  // each in the same tab-separated form.
  itunes("playpause");
  mpd->stop();
  const QString refused = "unreachable\tMPD at 127.0.0.1:" + QString::number(mpd->port()) + "\tConnection refused";
  EXPECT_EQ(itunes("show"), refused);
  EXPECT_EQ(run("plcontrol", {"shuffle", "true"}), refused);
  EXPECT_EQ(run("qvresults", {"createplaylist", "x"}), refused);
  ASSERT_TRUE(mpd->start()) << mpd->error().toStdString();
  // The first call after MPD comes back reconnects and sets random mode in MPD.
  EXPECT_EQ(run("plcontrol", {"shuffle", "true"}), "Shuffle on");
  EXPECT_TRUE(mpd->state().random);
}

// A port held by a socket that takes connections and never greets: each call answers
// within the player's own limit, well inside Quaverly's 10 seconds.
TEST_F(MpdFixture, APortThatNeverGreetsIsATimeoutWithinTheLimit) {
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
  // The player is pointed at a socket that accepts connections but never sends MPD's greeting, so
  // each call can only time out.
  playerPort = silent.serverPort();
  const QString timeout = "unreachable\tMPD at 127.0.0.1:" + QString::number(playerPort) + "\tTimeout";
  for (const QStringList& call : {QStringList{"show", "x", "x", "itunes"}, QStringList{"queue", "0", "10"}}) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(run("itunes", call), timeout) << call.join(' ').toStdString();
    // Each call must give up in under 7 seconds.
    EXPECT_LT(clock.elapsed(), 7000) << call.join(' ').toStdString();
  }
}

class PasswordTest : public MpdFixture {
 protected:
  void SetUp() override {
    // Set before the fixture's own SetUp, so MPD is started with this password and the player is
    // given it.
    password = "s3cret";
    MpdFixture::SetUp();
  }
  QString where() const { return "MPD at 127.0.0.1:" + QString::number(mpd->port()); }
};

TEST_F(PasswordTest, TheRightPasswordIsSentAfterConnecting) {
  itunes("playpause");
  EXPECT_EQ(mpd->state().state, "play");
}

TEST_F(PasswordTest, AWrongPasswordIsReported) {
  // With a wrong password the play command never reaches MPD, which stays stopped.
  playerPassword = "guess";
  EXPECT_EQ(itunes("playpause"), where() + ": incorrect password");
  EXPECT_EQ(mpd->state().state, "stop");
}

TEST_F(PasswordTest, NoPasswordIsReportedAsMpdsRefusal) {
  playerPassword = "";
  EXPECT_EQ(itunes("show"), where() + " refused: you don't have permission for \"status\"");
}

}  // namespace
}  // namespace mpdtest
