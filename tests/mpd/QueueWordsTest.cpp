// The MPD player's structured words against a real MPD: the queue, its edits, seeking,
// any song's picture and the library's changes, each checked against MPD's own state
// read with its own protocol.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <string>
#include <vector>

#include "MpdFixture.h"
#include "Records.h"
#include "support/TestSupport.h"

namespace mpdtest {
namespace {

using Record = std::vector<std::string>;
using Records = std::vector<Record>;

std::string text(const QString& s) { return s.toStdString(); }

class QueueWordsTest : public MpdFixture {
 protected:
  // Runs the itunes script and splits its reply into records of string fields with
  // qvplayer::parseRecords.
  Records call(const QStringList& args) const { return qvplayer::parseRecords(text(run("itunes", args))); }
  // Makes the call, then compares its reply with MPD's own state.
  void expectHeaderAfter(const QStringList& args) const {
    const Records reply = call(args);
    EXPECT_EQ(reply, Records{headerOfMpd()}) << args.join(' ').toStdString();
  }
  // The header MPD's own state gives: its queue version, length and current position.
  Record headerOfMpd() const {
    // For example, a queue of four songs playing position 1 gives {"queue", version, "4", "1"}.
    // The position is empty when MPD is stopped or has no current song.
    const MpdState st = mpd->state();
    return {"queue", std::to_string(st.queueVersion), std::to_string(st.queue.size()),
            st.state == "stop" || st.songPos < 0 ? std::string() : std::to_string(st.songPos)};
  }
  void queueUris(const QStringList& list) const {
    // One add per URI, through MPD directly rather than through the player.
    for (const QString& uri : list) mpd->command({"add", uri});
  }
};

TEST_F(QueueWordsTest, TheQueueIsMpdsWithEveryField) {
  queueUris({kSummer, kMorning, kUntagged, kPrelude});
  mpd->command({"play", "1"});
  // A read of the queue leaves MPD's queue version unchanged, so its header equals one built from
  // MPD afterwards.
  const Records r = call({"queue", "1", "2"});
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], headerOfMpd());  // a read changes nothing
  EXPECT_EQ(r[0][3], "1");
  const QList<unsigned> lengths = mpd->state().queueDurationsMs;
  // A track record holds its position, track id, title, artist, album and MPD's length in
  // milliseconds.
  EXPECT_EQ(r[1], (Record{"track", "1", text(trackId(kMorning)), "Morning Show", "Radio Sun", "Broadcasts",
                          std::to_string(lengths.value(1))}));
  EXPECT_EQ(r[2], (Record{"track", "2", text(trackId(kUntagged)), "untagged.ogg", "", "", std::to_string(lengths.value(2))}));
  EXPECT_EQ(call({"queue", "4", "10"}), (Records{headerOfMpd()})) << "past the end: the header alone";
  mpd->command({"stop"});
  EXPECT_EQ(call({"queue", "0", "0"})[0][3], "") << "nothing current while stopped";
}

TEST_F(QueueWordsTest, EditsChangeMpdsQueueAndItsVersion) {
  queueUris({kSummer, kMorning});
  mpd->command({"play", "0"});
  const unsigned before = mpd->state().queueVersion;
  // expectHeaderAfter checks that each edit answers with the header of MPD's queue as it stands
  // after the edit.
  expectHeaderAfter({"queueadd", "end", trackId(kPrelude), trackId(kNocturne)});
  EXPECT_NE(mpd->state().queueVersion, before);
  EXPECT_EQ(mpd->state().queue, (QStringList{kSummer, kMorning, kPrelude, kNocturne}));

  // "next" inserts right after the current song, at position 1 here.
  expectHeaderAfter({"queueadd", "next", trackId(kEvensong)});
  EXPECT_EQ(mpd->state().queue, (QStringList{kSummer, kEvensong, kMorning, kPrelude, kNocturne}));

  expectHeaderAfter({"queuemove", "4", "0"});
  EXPECT_EQ(mpd->state().queue, (QStringList{kNocturne, kSummer, kEvensong, kMorning, kPrelude}));
  EXPECT_EQ(mpd->state().songUri, kSummer) << "the playing song plays on";

  // The arguments are positions, not a range. From Nocturne, Summer, Evensong, Morning, Prelude,
  // positions 0 and 3 remove Nocturne and Morning.
  expectHeaderAfter({"queuedelete", "0", "3"});
  EXPECT_EQ(mpd->state().queue, (QStringList{kSummer, kEvensong, kPrelude}));

  expectHeaderAfter({"playqueue", "2"});
  EXPECT_EQ(mpd->state().songUri, kPrelude);
  // Out-of-range positions answer a message naming the position and the queue's length, and change
  // nothing.
  EXPECT_EQ(call({"playqueue", "3"}), (Records{{"message", "There is no position 3 in a queue of 3."}}));
  EXPECT_EQ(call({"queuedelete", "7"}), (Records{{"message", "There is no position 7 in a queue of 3."}}));
  EXPECT_EQ(call({"queueadd", "end", "424242"}), (Records{{"message", "There is no track with the id 424242."}}));

  expectHeaderAfter({"queueclear"});
  EXPECT_EQ(mpd->state().queue, QStringList());
  EXPECT_EQ(mpd->storedPlaylists(), QStringList()) << "the queue words write no stored playlist";
}

// Eleven songs queued with another client; one tapped in the app plays next to them.
TEST_F(QueueWordsTest, ATappedSongKeepsAnElevenSongQueue) {
  // The queue holds repeats. Playing from position 2, Morning's next copy is at 3. From 3,
  // Nocturne's next copy is at 6, not the earlier one at 1. Summer is not queued at all, so it is
  // inserted after the current song at 7. No stored playlist is written.
  const QStringList eleven{kPrelude, kNocturne, kEvensong, kMorning, kUntagged, kPrelude,
                           kNocturne, kEvensong, kMorning, kUntagged, kPrelude};
  queueUris(eleven);
  mpd->command({"play", "2"});
  expectHeaderAfter({"playtrack", trackId(kMorning)});
  EXPECT_EQ(mpd->state().songPos, 3) << "the next one the queue holds";
  EXPECT_EQ(mpd->state().queue, eleven);
  call({"playtrack", trackId(kNocturne)});
  EXPECT_EQ(mpd->state().songPos, 6);

  call({"playtrack", trackId(kSummer)});
  QStringList twelve = eleven;
  twelve.insert(7, kSummer);
  const MpdState s = mpd->state();
  EXPECT_EQ(s.queue, twelve);
  EXPECT_EQ(s.songUri, kSummer);
  EXPECT_EQ(s.songPos, 7);
  EXPECT_EQ(mpd->storedPlaylists(), QStringList());
}

TEST_F(QueueWordsTest, PlayTrackWhileStoppedPutsTheSongFirst) {
  queueUris({kMorning, kUntagged});
  // While stopped, a song that is not queued goes in front of the queue and plays.
  call({"playtrack", trackId(kSummer)});
  const MpdState s = mpd->state();
  EXPECT_EQ(s.queue, (QStringList{kSummer, kMorning, kUntagged}));
  EXPECT_EQ(s.songUri, kSummer);
  EXPECT_EQ(s.state, "play");
}

TEST_F(QueueWordsTest, SeekMovesWithinTheSong) {
  // With an empty queue, seek answers a message; later the fractional 42.5 seconds reaches MPD as
  // 42500 ms.
  EXPECT_EQ(call({"seek", "10"}), (Records{{"message", "Nothing is playing."}}));
  queueUris({kNocturne});
  mpd->command({"play", "0"});
  mpd->command({"pause", "1"});
  EXPECT_EQ(call({"seek", "42.5"}), (Records{{"ok"}}));
  EXPECT_EQ(mpd->state().elapsedMs, 42500u);
  // Field 5 of the now-playing line is the elapsed time over the length, Nocturne being 75 s.
  EXPECT_EQ(itunes("show").split("%@").value(5), "0:42 / 1:15");
}

TEST_F(QueueWordsTest, ArtIsAnySongsPictureAsAFile) {
  // Each art call answers one record holding the picture's file path; a song without a picture
  // gets an empty path.
  const Records embedded = call({"art", trackId(kPrelude)});
  ASSERT_EQ(embedded.size(), 1u);
  ASSERT_EQ(embedded[0].size(), 2u);
  EXPECT_TRUE(embedded[0][1].ends_with(".jpg"));
  EXPECT_EQ(qvtest::readFile(QString::fromStdString(embedded[0][1])), embeddedJpeg());
  const Records cover = call({"art", trackId(kSummer)});
  EXPECT_EQ(qvtest::readFile(QString::fromStdString(cover[0][1])), coverPng());
  EXPECT_EQ(call({"art", trackId(kMorning)}), (Records{{"art", ""}}));
  // A second request for the same song reuses the kept file, so MPD's readpicture count does not
  // grow.
  const int asked = mpd->timesAsked("readpicture");
  EXPECT_EQ(call({"art", trackId(kPrelude)}), embedded);
  EXPECT_EQ(mpd->timesAsked("readpicture"), asked) << "kept: MPD is not asked again";
  EXPECT_EQ(mpd->state().queue, QStringList()) << "no song played for it";
}

TEST_F(QueueWordsTest, ChangesFollowMpdsDatabaseAndStoredPlaylists) {
  // The first call, with a mark that is not one of its own, reports the database as changed;
  // asking again with the returned mark reports nothing.
  const Record first = call({"changes", "x"}).at(0);
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[2], "true");
  const auto since = [&](const std::string& mark) { return call({"changes", QString::fromStdString(mark)}).at(0); };
  EXPECT_EQ(since(first[1]), (Record{"changes", first[1], "false", "false"}));

  itunes("search", "broadcasts", "album", "createpl");
  ASSERT_EQ(mpd->storedPlaylists(), QStringList{kResults});
  // The results playlist that search writes does not count as a stored-playlist change.
  EXPECT_EQ(since(first[1]), (Record{"changes", first[1], "false", "false"})) << "the pages' search results";

  mpd->command({"playlistadd", "Evening", kNocturne});
  // Another client's playlistadd sets only the fourth field.
  const Record playlists = since(first[1]);
  EXPECT_EQ(playlists[2], "false");
  EXPECT_EQ(playlists[3], "true");

  ASSERT_TRUE(QDir().mkpath(mpd->musicFolder() + "/New Album"));
  ASSERT_TRUE(QFile::copy(mpd->musicFolder() + "/" + kSummer, mpd->musicFolder() + "/New Album/01.flac"));
  QThread::sleep(1);  // MPD's update time counts whole seconds
  ASSERT_TRUE(mpd->updateDatabase(int(generatedSongs().size()) + 1)) << mpd->error().toStdString();
  // Asked with the newer mark, so only the database update shows: the third field set, the fourth
  // not.
  const Record library = since(playlists[1]);
  EXPECT_EQ(library[2], "true");
  EXPECT_EQ(library[3], "false");
}

// MPD itself writes a tab or a line end in a tag as a blank; "%@" stays in the records
// and leaves the now-playing fields nine.
TEST_F(QueueWordsTest, ATabAndTheSeparatorArriveIntact) {
  if (QStandardPaths::findExecutable("metaflac").isEmpty()) GTEST_SKIP() << "metaflac is not installed";
  const QString odd = "Mixed/odd.flac";
  // The copy is of Summer, so its length is 80000 ms. The tags hold a tab and "%@".
  const QString why =
      copyRetagged(mpd->musicFolder(), kSummer, odd, {"TITLE=Tab\there%@50%", "ARTIST=A%@\tB", "ALBUM=%@"});
  ASSERT_TRUE(why.isEmpty()) << why.toStdString();
  ASSERT_TRUE(mpd->updateDatabase(int(generatedSongs().size()) + 1)) << mpd->error().toStdString();
  queueUris({odd});
  EXPECT_EQ(call({"queue", "0", "1"}).at(1),
            (Record{"track", "0", text(trackId(odd)), "Tab here%@50%", "A%@ B", "%@", "80000"}));
  mpd->command({"play", "0"});
  mpd->command({"pause", "1"});
  const QStringList shown = itunes("show").split("%@");
  // Ten parts are nine fields plus the empty part after the last separator. "%@" in a tag is shown
  // as "%＠", so it cannot split a field.
  ASSERT_EQ(shown.size(), 10);
  EXPECT_EQ(shown.mid(0, 3), (QStringList{"A%＠ B", "Tab here%＠50%", "%＠"}));
}

TEST_F(QueueWordsTest, OffersEveryStructuredWord) {
  EXPECT_EQ(call({"capabilities"}), (Records{{"capabilities", "queue", "queueadd", "queuemove", "queuedelete",
                                              "queueclear", "playqueue", "playtrack", "seek", "art", "changes"}}));
}

TEST_F(QueueWordsTest, AStoppedMpdIsUnreachableForEveryWord) {
  const QString prelude = trackId(kPrelude);
  mpd->stop();
  // The id is taken while MPD still runs. After the stop every word, the old scripts' show
  // included, answers with this single record naming the port and the connection error.
  const Record unreachable{"unreachable", "MPD at 127.0.0.1:" + std::to_string(mpd->port()), "Connection refused"};
  for (const QStringList& args : {QStringList{"queue", "0", "10"}, QStringList{"art", prelude}, QStringList{"changes", "x"},
                                  QStringList{"show", "x", "x", "itunes"}})
    EXPECT_EQ(call(args), Records{unreachable}) << args.join(' ').toStdString();
}

}  // namespace
}  // namespace mpdtest
