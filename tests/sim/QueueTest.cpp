// The built-in player's structured words: its play queue, seeking, any track's picture
// and the changes of its library, each reply checked against what the player then does.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <set>
#include <string>
#include <vector>

#include "CoverArt.h"
#include "PlayerSandbox.h"
#include "Records.h"
#include "support/TestSupport.h"

namespace qvtest {
namespace {

using Records = std::vector<std::vector<std::string>>;

// The tracks of queue_library.xml: 301 to 311 "Tidewater - …" on the album "Coastline",
// 312 with a tab, a line end and "%@" in its name, artist and album.
const char* const kOdd = "Tab\there\nnew%@line";
const char* const kOddArtist = "Art\tist%@\nName";
const char* const kOddAlbum = "Al\nbum\t%@";

// Each test builds its own sandbox on queue_library.xml, so the queue, the clock and the saved
// state all start fresh. call runs one itunes call and splits its reply into records; the first
// field of each record names its kind.
class QueueTest : public ::testing::Test {
 protected:
  QueueTest() : player(simFixture("queue_library.xml")) {}

  Records call(const QStringList& args) const {
    return qvplayer::parseRecords(player.run("itunes", args).toStdString());
  }
  // The track ids of the whole queue, in order.
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    // A count of 1000 covers these short queues. Only track records are kept, and field 2 of each
    // is the track id.
    for (const auto& r : call({"queue", "0", "1000"}))
      if (r[0] == "track") out.push_back(r[2]);
    return out;
  }
  // The queue's header: name, version, length, current position.
  std::vector<std::string> header() const { return call({"queue", "0", "0"}).at(0); }
  // Field 1 of now playing is the track name. When nothing plays, the reply has no separator, so
  // value gives an empty string.
  QString nowPlayingTitle() const { return player.itunes("show").split("%@").value(1); }

  PlayerSandbox player;
};

using Ids = std::vector<std::string>;

TEST_F(QueueTest, BeforeAnythingPlayedTheQueueIsEmpty) {
  // With nothing queued, the header alone comes back, with four fields: kind, version, length 0
  // and an empty current position.
  const Records r = call({"queue", "0", "50"});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].size(), 4u);
  EXPECT_EQ(r[0][0], "queue");
  EXPECT_EQ(r[0][2], "0");
  EXPECT_EQ(r[0][3], "") << "nothing current";
}

TEST_F(QueueTest, ListsThePlaylistItHoldsWithEveryField) {
  player.run("itunes", {"playplaylist", "401", "x", "itunes"});
  // Playlist 401 holds 305, 303 and 301. Starting at 1 with room for 5 returns only positions 1
  // and 2, while the header still gives the whole length 3 and current position 0.
  const Records r = call({"queue", "1", "5"});
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], (std::vector<std::string>{"queue", r[0][1], "3", "0"}));
  EXPECT_EQ(r[1], (std::vector<std::string>{"track", "1", "303", "Salt Air", "Tidewater", "Coastline", "122000"}));
  EXPECT_EQ(r[2], (std::vector<std::string>{"track", "2", "301", "Harbour Lights", "Tidewater", "Coastline", "120000"}));
}

TEST_F(QueueTest, ATabALineEndAndTheSeparatorArriveIntact) {
  player.run("itunes", {"playsong", "400", "312", "itunes"});
  const Records r = call({"queue", "11", "1"});
  ASSERT_EQ(r.size(), 2u);
  // Position 11 is where 312 sits once playlist 400 is playing; the escaped record gives back the
  // tab, the line end and the %@ exactly.
  EXPECT_EQ(r[1], (std::vector<std::string>{"track", "11", "312", kOdd, kOddArtist, kOddAlbum, "90000"}));
  EXPECT_EQ(player.run("itunes", {"queue", "11", "1"}).count('\n'), 1) << "one record a line";
  // The fields of now playing stay nine: the separator in a value is written with a
  // full-width at sign.
  const QStringList shown = player.itunes("show").split("%@");
  // Each of the nine fields ends in %@, so the split gives ten parts, and the last one is empty.
  ASSERT_EQ(shown.size(), 10);
  EXPECT_EQ(shown[0], QString::fromUtf8("Art\tist%＠\nName"));
  EXPECT_EQ(shown[1], QString::fromUtf8("Tab\there\nnew%＠line"));
  EXPECT_EQ(shown[2], QString::fromUtf8("Al\nbum\t%＠"));
  EXPECT_TRUE(player.run("itunes", {"showplaylist", "400", "x", "itunes"})
                  .contains(QString::fromUtf8("Art\tist%＠\nName - Tab\there\nnew%＠line</a>%@")));
}

TEST_F(QueueTest, AddingAtTheEndAndNextKeepsTheTrackPlaying) {
  player.run("itunes", {"playplaylist", "401", "x", "itunes"});
  player.itunes("next");  // 303 at position 1
  const std::string before = header()[1];
  const Records end = call({"queueadd", "end", "310", "311"});
  ASSERT_EQ(end.size(), 1u);
  // Trace: the queue is 305 303 301 with 303 current at 1. Adding two at the end makes the length
  // 5 and leaves current at 1; 309 added next then goes in at 2.
  EXPECT_EQ(end[0][2], "5");
  EXPECT_EQ(end[0][3], "1");
  EXPECT_NE(end[0][1], before) << "the version changes with the queue";
  const Records next = call({"queueadd", "next", "309"});
  EXPECT_EQ(next[0][3], "1");
  EXPECT_EQ(ids(), (Ids{"305", "303", "309", "301", "310", "311"}));
  EXPECT_EQ(nowPlayingTitle(), "Salt Air");
  // After an edit, the playlist name and id fields of now playing are empty; they sit between the
  // time and the art.
  EXPECT_TRUE(player.itunes("show").endsWith("%@%@%@wbfittemp.png%@")) << "an edited queue is no playlist";
  EXPECT_EQ(player.itunes("next").split("%@").value(1), "Quay Street");
  // Moving on to 309 changes only the current position, and the version stays as the last edit
  // left it.
  EXPECT_EQ(header()[1], next[0][1]) << "playing on changes no version";
}

TEST_F(QueueTest, AddingNextWhileStoppedPutsTheTracksFirst) {
  player.run("itunes", {"playplaylist", "401", "x", "itunes"});
  // With nothing current after the clear, next puts 303 at position 0, and nothing starts playing.
  call({"queueclear"});
  call({"queueadd", "end", "301", "302"});
  call({"queueadd", "next", "303"});
  EXPECT_EQ(ids(), (Ids{"303", "301", "302"}));
  EXPECT_EQ(player.itunes("show").toStdString(), kNotPlaying);
}

TEST_F(QueueTest, MovingAndDeletingFollowTheCurrentTrack) {
  player.run("itunes", {"playplaylist", "401", "x", "itunes"});
  call({"queueadd", "end", "306", "307"});  // 305 303 301 306 307, playing 305
  // Trace from 305 303 301 306 307 with current 0. Moving 4 to 0 gives 307 305 303 301 306, with
  // 305 at 1. Moving 1 to 3 gives 307 303 301 305 306, with 305 at 3. Deleting 0 and 4 leaves 303
  // 301 305, with 305 at 2.
  EXPECT_EQ(call({"queuemove", "4", "0"})[0][3], "1");
  EXPECT_EQ(ids(), (Ids{"307", "305", "303", "301", "306"}));
  EXPECT_EQ(call({"queuemove", "1", "3"})[0][3], "3");
  EXPECT_EQ(ids(), (Ids{"307", "303", "301", "305", "306"}));
  EXPECT_EQ(call({"queuedelete", "0", "4"})[0][3], "2");
  EXPECT_EQ(ids(), (Ids{"303", "301", "305"}));
  EXPECT_EQ(nowPlayingTitle(), "North Pier");
}

TEST_F(QueueTest, DeletingThePlayingTrackPlaysTheNextFromItsStart) {
  player.run("itunes", {"playplaylist", "401", "x", "itunes"});
  player.advance(30'000);
  // Thirty seconds into 305, deleting it makes 303 current at 0:00, not at 0:30.
  call({"queuedelete", "0"});
  EXPECT_TRUE(player.itunes("show").startsWith("Tidewater%@Salt Air%@Coastline%@Folk%@2015%@0:00 / 2:02%@"));
  call({"queuedelete", "1"});
  // Deleting 301 and then 303 empties the queue.
  call({"queuedelete", "0"});
  EXPECT_EQ(player.itunes("show").toStdString(), kNotPlaying) << "nothing after it: the player stops";
}

TEST_F(QueueTest, ClearingStopsAndEmpties) {
  player.run("itunes", {"playplaylist", "401", "x", "itunes"});
  const Records r = call({"queueclear"});
  EXPECT_EQ(r, (Records{{"queue", r[0][1], "0", ""}}));
  EXPECT_EQ(player.itunes("show").toStdString(), kNotPlaying);
  // With the queue cleared, playpause starts the library from 301.
  EXPECT_EQ(player.itunes("playpause").split("%@").value(1), "Harbour Lights") << "play from a stop: the library";
}

TEST_F(QueueTest, PlayQueuePlaysAnEntryAndRefusesAPositionPastTheEnd) {
  player.run("itunes", {"playplaylist", "401", "x", "itunes"});
  EXPECT_EQ(call({"playqueue", "2"})[0][3], "2");
  EXPECT_EQ(nowPlayingTitle(), "Harbour Lights");
  // Positions count from 0, so a queue of 3 ends at 2; the refusal leaves 301 playing.
  EXPECT_EQ(call({"playqueue", "3"}), (Records{{"message", "There is no position 3 in a queue of 3."}}));
  EXPECT_EQ(nowPlayingTitle(), "Harbour Lights");
}

// A song tapped in the app plays without throwing the listener's queue away.
TEST_F(QueueTest, ATappedTrackKeepsAnElevenTrackQueue) {
  call({"queueadd", "end", "301", "302", "303", "304", "305", "306", "307", "308", "309", "310", "311"});
  // 301 to 311 fill positions 0 to 10, and position 3 plays 304.
  call({"playqueue", "3"});
  const std::string version = header()[1];

  EXPECT_EQ(call({"playtrack", "307"})[0], (std::vector<std::string>{"queue", version, "11", "6"}))
      << "a track the queue holds: a jump, no change";
  EXPECT_EQ(nowPlayingTitle(), "Foghorn");

  // 312 is not in the queue, so it goes in after the current position 6, at 7, and the length
  // grows from 11 to 12.
  const Records r = call({"playtrack", "312"});
  EXPECT_EQ(r[0][2], "12");
  EXPECT_EQ(r[0][3], "7");
  EXPECT_EQ(ids(), (Ids{"301", "302", "303", "304", "305", "306", "307", "312", "308", "309", "310", "311"}));
  EXPECT_EQ(nowPlayingTitle(), QString::fromUtf8("Tab\there\nnew%＠line"));
  EXPECT_EQ(call({"playtrack", "999"}), (Records{{"message", "There is no track with the id 999."}}));
}

TEST_F(QueueTest, PlayTrackTakesTheEntryAfterTheCurrentOneFirst) {
  call({"queueadd", "end", "301", "302", "301", "303"});
  // The queue is 301 302 301 303 with 302 current at 1, so the first 301 after it is at 2. From 2
  // no 301 follows, so the search starts again at 0.
  call({"playqueue", "1"});
  EXPECT_EQ(call({"playtrack", "301"})[0][3], "2");
  EXPECT_EQ(call({"playtrack", "301"})[0][3], "0") << "none after it: the first";
}

TEST_F(QueueTest, TheQueuePlaysOnByItselfAndFollowsRepeat) {
  call({"queueadd", "end", "303", "301"});
  call({"playqueue", "0"});
  // 303 lasts 122000 ms and 301 lasts 120000 ms, so each advance ends one track exactly. After 301
  // the queue ends and the player stops.
  player.advance(122'000);
  EXPECT_EQ(nowPlayingTitle(), "Harbour Lights");
  player.advance(120'000);
  EXPECT_EQ(player.itunes("show").toStdString(), kNotPlaying);
  player.run("plcontrol", {"repeat", "all"});
  // With repeat all, the end of 301 at position 1 wraps round to 303 at 0.
  call({"playqueue", "1"});
  player.advance(120'000);
  EXPECT_EQ(nowPlayingTitle(), "Salt Air");
}

TEST_F(QueueTest, ShuffleOverAnEditedQueuePlaysEveryEntryOnce) {
  player.run("plcontrol", {"shuffle", "true"});
  player.run("itunes", {"playplaylist", "401", "x", "itunes"});
  call({"queueadd", "end", "306", "307", "308"});
  std::set<QString> titles{nowPlayingTitle()};
  // Three tracks from playlist 401 and three added make six entries. The current one plus five
  // nexts reach six different titles, and a seventh next stops.
  for (int i = 0; i < 5; ++i) titles.insert(player.itunes("next").split("%@").value(1));
  EXPECT_EQ(titles.size(), 6u);
  EXPECT_EQ(player.itunes("next").toStdString(), kNotPlaying);
}

TEST_F(QueueTest, TheAudioCdCannotBeEdited) {
  player.run("itunes", {"playplaylist", "audiocd", "x", "itunes"});
  EXPECT_EQ(call({"queueadd", "end", "301"}),
            (Records{{"message", "The audio CD plays as it is; its queue cannot be changed."}}));
  // CD ids count from 1 and queue positions from 0, so audiocd-4 lands at 3.
  EXPECT_EQ(call({"playtrack", "audiocd-4"})[0][3], "3");
  EXPECT_EQ(call({"queue", "3", "1"})[1][2], "audiocd-4");
}

TEST_F(QueueTest, PlayingResultsThatGrowChangesTheVersion) {
  player.run("qvresults", {"createplaylist", "x"});
  player.run("qvresults", {"addtoplaylist", "301"});
  player.run("qvresults", {"playresults", "x"});
  const std::string version = header()[1];
  player.run("qvresults", {"addtoplaylist", "302"});
  // Adding to the results playlist while it plays changes both the queue's version and its
  // entries.
  EXPECT_NE(header()[1], version);
  EXPECT_EQ(ids(), (Ids{"301", "302"}));
}

TEST_F(QueueTest, WrongArgumentsAreRefusedInARecord) {
  EXPECT_EQ(call({"queue", "x", "5"}), (Records{{"message", "queue takes a start position and a count."}}));
  EXPECT_EQ(call({"queueadd", "later", "301"}), (Records{{"message", "queueadd takes next or end and track ids."}}));
  EXPECT_EQ(call({"queueadd", "end"}), (Records{{"message", "queueadd takes next or end and track ids."}}));
  EXPECT_EQ(call({"queuemove", "1"}), (Records{{"message", "queuemove takes two positions."}}));
  EXPECT_EQ(call({"queuedelete", "-1"}), (Records{{"message", "queuedelete takes positions."}}));
  EXPECT_EQ(call({"playqueue"}), (Records{{"message", "playqueue takes a position."}}));
  EXPECT_EQ(call({"seek", "soon"}), (Records{{"message", "seek takes a number of seconds."}}));
  EXPECT_EQ(call({"queueadd", "end", "301", "999"}), (Records{{"message", "There is no track with the id 999."}}));
  // The last queueadd names 301 along with the unknown 999, and adds neither.
  EXPECT_EQ(header()[2], "0") << "a refused call adds nothing";
}

TEST_F(QueueTest, SeekMovesThePlayingOrPausedTrack) {
  EXPECT_EQ(call({"seek", "10"}), (Records{{"message", "Nothing is playing."}}));
  player.run("itunes", {"playplaylist", "401", "x", "itunes"});
  // A seek that worked is answered with a bare ok record.
  EXPECT_EQ(call({"seek", "83.5"}), (Records{{"ok"}}));
  player.advance(1'000);
  // 83.5 s plus 1 s of playing is 84.5 s, shown as 1:24 of 305's 2:04.
  EXPECT_EQ(player.itunes("show").split("%@").value(5), "1:24 / 2:04");
  player.itunes("playpause");
  call({"seek", "7"});
  player.advance(60'000);
  EXPECT_EQ(player.itunes("show").split("%@").value(5), "0:07 / 2:04") << "paused, it stays where it was put";
  player.itunes("playpause");
  call({"seek", "500"});
  // 500 s is past 305's 124 s, so the queue moves on to 303.
  EXPECT_EQ(nowPlayingTitle(), "Salt Air") << "past its end the track ends";
}

TEST_F(QueueTest, ArtIsAnyTracksCoverAsAFile) {
  // An art record holds a path under the temp folder's art folder. The file's bytes are the cover
  // made for the album name.
  const Records r = call({"art", "303"});
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(r[0].size(), 2u);
  EXPECT_EQ(r[0][0], "art");
  EXPECT_TRUE(QString::fromStdString(r[0][1]).startsWith(player.tempDir() + "/art/"));
  EXPECT_EQ(readFile(QString::fromStdString(r[0][1])).toStdString(), qvsim::coverPng("Coastline"));
  // 301 shares the album Coastline, yet it gets its own path.
  EXPECT_NE(call({"art", "301"}).at(0).at(1), r[0][1]) << "one file a track";
  EXPECT_EQ(call({"art", "303"}), r) << "kept";
  EXPECT_EQ(call({"art", "999"}), (Records{{"message", "There is no track with the id 999."}}));
  EXPECT_TRUE(call({"art", "audiocd-2"}).at(0).at(1).ends_with(".png"));
}

TEST_F(QueueTest, OffersEveryStructuredWord) {
  EXPECT_EQ(call({"capabilities"}), (Records{{"capabilities", "queue", "queueadd", "queuemove", "queuedelete",
                                              "queueclear", "playqueue", "playtrack", "seek", "art", "changes"}}));
}

TEST(SimPlayerArt, ATrackWithoutAnAlbumHasNone) {
  PlayerSandbox player(simFixture("small_library.xml"));
  // Track 107 has no album, so the art record carries an empty path after its tab.
  EXPECT_EQ(player.run("itunes", {"art", "107"}).toStdString(), "art\t");
}

TEST(SimPlayerChanges, ReportsAChangedLibraryFile) {
  QTemporaryDir dir;
  // This is a copy, so the rewrite below leaves the fixture as it was.
  const QString path = copyOfFixture("small_library.xml", dir);
  PlayerSandbox player(path);
  const Records first = qvplayer::parseRecords(player.run("itunes", {"changes", "x"}).toStdString());
  ASSERT_EQ(first.size(), 1u);
  // A mark the player never gave, here x, is answered with a new mark and both flags true.
  EXPECT_EQ(first[0], (std::vector<std::string>{"changes", first[0][1], "true", "true"})) << "an unknown mark";
  const auto since = [&](const std::string& mark) {
    return qvplayer::parseRecords(player.run("itunes", {"changes", QString::fromStdString(mark)}).toStdString())[0];
  };
  EXPECT_EQ(since(first[0][1]), (std::vector<std::string>{"changes", first[0][1], "false", "false"}));
  // Rewriting a track name in the file makes the old mark report a change, along with a new mark.
  writeFile(path, readFile(path).replace("Morning Light", "Evening Shade, Longer"));
  const auto after = since(first[0][1]);
  EXPECT_NE(after[1], first[0][1]);
  EXPECT_EQ(after[2], "true");
  EXPECT_EQ(after[3], "true");
}

}  // namespace
}  // namespace qvtest
