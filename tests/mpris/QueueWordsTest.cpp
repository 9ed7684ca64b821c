// The desktop player's structured words against the fake MPRIS player: the TrackList as
// the queue where the player has one, seeking by SetPosition, the pictures its metadata
// names, and what a player without these says.
#include <QElapsedTimer>
#include <string>
#include <vector>

#include "BusSandbox.h"
#include "Records.h"
#include "support/TestSupport.h"

namespace mpristest {
namespace {

using Record = std::vector<std::string>;
using Records = std::vector<Record>;

// Picture body; sizeof minus one drops the terminating zero.
constexpr char kPng[] = "\x89PNG\r\n\x1A\nfake picture";

// A library file whose tracks 7 and 8 live in /music.
const char kLibrary[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
    "\t<key>Tracks</key>\n\t<dict>\n"
    "\t\t<key>7</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>7</integer>\n"
    "\t\t\t<key>Location</key><string>file://localhost/music/seven.flac</string>\n\t\t</dict>\n"
    "\t\t<key>8</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>8</integer>\n"
    "\t\t\t<key>Location</key><string>file:///music/track2.flac</string>\n\t\t</dict>\n"
    "\t</dict>\n</dict>\n</plist>\n";

class QueueWordsTest : public BusSandbox {
 protected:
  // Every test gets the library file before any fake starts; the early return skips it when the
  // sandbox could not be set up.
  void SetUp() override {
    BusSandbox::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    qvtest::writeFile(dir->filePath("library.xml"), kLibrary);
  }
  // Runs the itunes word and splits its reply into records of fields with parseRecords.
  Records call(const QStringList& args) const { return qvplayer::parseRecords(run("itunes", args).toStdString()); }
  // The track ids of the whole queue, in order.
  std::vector<std::string> ids() const {
    std::vector<std::string> out;
    // A window from position 0 of up to 100 entries; field 2 of a track record is its id.
    for (const Record& r : call({"queue", "0", "100"}))
      if (r[0] == "track") out.push_back(r[2]);
    return out;
  }
};

using Ids = std::vector<std::string>;

TEST_F(QueueWordsTest, ThePlayersTrackListIsTheQueue) {
  startFake("fake", {"tracklist"});
  // The header record gives, in fields 2 and 3, the length 3 and the current position 0; tracks
  // follow from position 1 with position, id, title, artist, album and length in milliseconds,
  // 222000 being 3:42.
  const Records r = call({"queue", "1", "5"});
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0][0], "queue");
  EXPECT_EQ(r[0][2], "3");
  EXPECT_EQ(r[0][3], "0");
  EXPECT_EQ(r[1], (Record{"track", "1", "/fake/track/2", "Love <3", "Ana Lua", "Costa", "222000"}));
  EXPECT_EQ(r[2], (Record{"track", "2", "/fake/track/3", "Última", "Ana Lua", "Costa", "222000"}));
  // The reply's field 3 is the new current position.
  EXPECT_EQ(call({"playqueue", "2"})[0][3], "2");
  EXPECT_EQ(call({"playqueue", "3"}), (Records{{"message", "There is no position 3 in a queue of 3."}}));
  EXPECT_EQ(call({"queueadd", "end", "7"}), (Records{{"message", "Fake Player does not offer changes to its play queue."}}));
  EXPECT_EQ(run("itunes", {"queuemove", "0", "1"}), "") << "MPRIS has no word for a move";
  EXPECT_EQ(fakeLog("fake"), QStringList{"GoTo /fake/track/3"});
}

TEST_F(QueueWordsTest, AnEditableTrackListTakesTracksOfTheLibraryFile) {
  startFake("fake", {"tracklist", "editable"});
  // Field 1 of the header is the list's version.
  const std::string before = call({"queue", "0", "0"})[0][1];
  const Records added = call({"queueadd", "end", "7", "8"});
  EXPECT_EQ(added[0][2], "5");
  EXPECT_NE(added[0][1], before) << "the version changes with the list";
  call({"queueadd", "next", "7"});
  // Each added track goes right after the same track, /fake/track/3, so adding 8 then 7 leaves 7
  // (102) before 8 (101), the asked order; next puts 7 (103) after the current track 1.
  EXPECT_EQ(ids(), (Ids{"/fake/track/1", "/fake/track/103", "/fake/track/2", "/fake/track/3", "/fake/track/102",
                        "/fake/track/101"}));
  // Both positions are read from the list before removing, so 4 is /fake/track/102 and 0 is
  // /fake/track/1, removed in the given order.
  call({"queuedelete", "4", "0"});
  EXPECT_EQ(ids(), (Ids{"/fake/track/103", "/fake/track/2", "/fake/track/3", "/fake/track/101"}));
  EXPECT_EQ(call({"queueadd", "end", "9"}), (Records{{"message", "There is no track with the id 9."}}));
  EXPECT_EQ(fakeLog("fake"), (QStringList{"AddTrack file:///music/track2.flac /fake/track/3",
                                          "AddTrack file:///music/seven.flac /fake/track/3",
                                          "AddTrack file:///music/seven.flac /fake/track/1",
                                          "RemoveTrack /fake/track/102", "RemoveTrack /fake/track/1"}));
  // Clearing answers a header whose length is 0.
  EXPECT_EQ(call({"queueclear"})[0][2], "0");
}

TEST_F(QueueWordsTest, PlayTrackFindsTheTrackByItsLocationElseAddsIt) {
  startFake("fake", {"tracklist", "editable"});
  EXPECT_EQ(call({"playtrack", "8"})[0][3], "1") << "track 8 lives where the list's second track does";
  // Track 7's location is not in the list, so it is added after the current track with play and
  // lands at position 2 as /fake/track/101.
  EXPECT_EQ(call({"playtrack", "7"})[0][3], "2");
  EXPECT_EQ(ids(), (Ids{"/fake/track/1", "/fake/track/2", "/fake/track/101", "/fake/track/3"}));
  EXPECT_EQ(itunes("currentsongid"), "/fake/track/101");
  EXPECT_EQ(fakeLog("fake"), (QStringList{"GoTo /fake/track/2", "AddTrack file:///music/seven.flac /fake/track/2 play"}));
}

TEST_F(QueueWordsTest, SeekSetsThePositionOfTheCurrentTrack) {
  startFake("fake", {"tracklist"});
  // 42.25 seconds becomes 42,250,000 microseconds for the current track's SetPosition.
  EXPECT_EQ(call({"seek", "42.25"}), (Records{{"ok"}}));
  EXPECT_EQ(fakeLog("fake"), QStringList{"SetPosition /fake/track/1 42250000"});
  EXPECT_EQ(itunes("show").split("%@").value(5), "0:42 / 3:42");
}

TEST_F(QueueWordsTest, APlayerWithoutTheseWordsSaysSo) {
  // noseek takes seeking away, and no track list is offered.
  startFake("fake", {"noseek", "status=Paused"});
  EXPECT_EQ(call({"queue", "0", "10"}), (Records{{"message", "Fake Player does not offer its play queue."}}));
  EXPECT_EQ(call({"seek", "10"}), (Records{{"message", "Fake Player does not offer seeking."}}));
  EXPECT_EQ(call({"capabilities"}), (Records{{"capabilities", "art", "changes"}}));
  stopFake("fake");
  EXPECT_EQ(call({"queue", "0", "10"}), (Records{{"message", "No desktop player is running."}}));
  // With no player on the bus, capabilities is a record with no words.
  EXPECT_EQ(call({"capabilities"}), (Records{{"capabilities"}}));
}

TEST_F(QueueWordsTest, CapabilitiesFollowWhatThePlayerOffers) {
  startFake("fake", {"tracklist", "editable"});
  // An editable track list adds every queue word after art, seek and changes.
  EXPECT_EQ(call({"capabilities"}), (Records{{"capabilities", "art", "seek", "changes", "queue", "playqueue", "playtrack",
                                              "queueadd", "queuedelete", "queueclear"}}));
}

TEST_F(QueueWordsTest, ArtIsThePictureTheMetadataNames) {
  qvtest::writeFile(dir->filePath("music/cover"), QByteArray(kPng, sizeof kPng - 1));
  qvtest::writeFile(dir->filePath("art-url"), ("file://" + dir->filePath("music/cover")).toUtf8());
  startFake("fake", {"tracklist", "artfrom=" + dir->filePath("art-url")});
  // Both tracks name the same cover, so each art reply points to a file with the same bytes.
  for (const char* id : {"/fake/track/1", "/fake/track/3"}) {
    const Records r = call({"art", id});
    ASSERT_EQ(r.size(), 1u);
    ASSERT_EQ(r[0].size(), 2u);
    EXPECT_EQ(qvtest::readFile(QString::fromStdString(r[0][1])), QByteArray(kPng, sizeof kPng - 1)) << id;
  }
  EXPECT_EQ(call({"art", "7"}), (Records{{"art", ""}})) << "a track the player does not describe has none";
}

TEST_F(QueueWordsTest, ChangesFollowTheLibraryFile) {
  startFake("fake");
  const Record first = call({"changes", "x"}).at(0);
  // Asked with the token it just returned, nothing has changed, so both flags are false; rewriting
  // the library file sets the first flag.
  EXPECT_EQ(call({"changes", QString::fromStdString(first[1])}), (Records{{"changes", first[1], "false", "false"}}));
  qvtest::writeFile(dir->filePath("library.xml"), QByteArray(kLibrary).replace("seven", "seventy"));
  EXPECT_EQ(call({"changes", QString::fromStdString(first[1])}).at(0).at(2), "true");
}

TEST_F(QueueWordsTest, AHungPlayerIsUnreachableWithinTheLimit) {
  startFake("hung", {"hang", "tracklist"});
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(call({"queue", "0", "10"}), (Records{{"unreachable", "The desktop player hung", "did not answer in time"}}));
  // Within 7 seconds, as the queue call gives up on the hung player.
  EXPECT_LT(clock.elapsed(), 7000);
}

}  // namespace
}  // namespace mpristest
