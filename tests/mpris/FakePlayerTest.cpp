// The desktop player against our own fake MPRIS player: every command word, the
// interfaces mpv lacks, the types players send, and players that misbehave.
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>

#include "BusSandbox.h"
#include "support/TestSupport.h"

namespace mpristest {
namespace {

// Picture bodies for the art cases; users take sizeof minus one bytes, so the string's terminating
// zero is never part of a picture.
constexpr char kPng[] = "\x89PNG\r\n\x1A\nfake picture";
constexpr char kJpeg[] = "\xFF\xD8\xFF\xE0jpeg picture";

using FakePlayerTest = BusSandbox;

// One row of the show table: the options given to startFake and the full expected reply, nine
// fields each ended by %@: artist, title, album, genre, year, position / length, playlist or
// player name, playlist id and art file name.
struct NowPlayingCase {
  const char* label;
  QStringList options;
  const char* expected;
};

class NowPlayingTest : public BusSandbox, public ::testing::WithParamInterface<NowPlayingCase> {};

TEST_P(NowPlayingTest, ShowsTheNineFields) {
  startFake("fake", GetParam().options);
  EXPECT_EQ(itunes("show"), GetParam().expected);
}

// Lists come back joined by a comma and space; 'bare' empties the tags and leaves the length at
// 0:00 while the 1:07 position remains; with playlists the seventh field names the active playlist
// and the eighth gives its kept id 1, while a track list reports id 0; a stopped player reads as
// not playing. The last lambda turns each label into the test name.
INSTANTIATE_TEST_SUITE_P(
    Metadata, NowPlayingTest,
    ::testing::Values(
        NowPlayingCase{"GenreAsText", {}, "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@%@"},
        NowPlayingCase{"PropertiesOneByOneWithoutGetAll", {"nogetall"},
                       "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@%@"},
        NowPlayingCase{"GenreAndArtistsAsLists", {"genrelist"},
                       "Ana Lua, Rui%@Mar Aberto%@Costa%@Fado, R&B%@2009%@1:07 / 3:42%@Fake Player%@%@%@"},
        NowPlayingCase{"MissingFields", {"bare", "identity=Bare"}, "%@%@%@%@%@1:07 / 0:00%@Bare%@%@%@"},
        NowPlayingCase{"ActivePlaylist", {"playlists"},
                       "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Road & Rain%@1%@%@"},
        NowPlayingCase{"CurrentListOfATrackList", {"tracklist"},
                       "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@0%@%@"},
        NowPlayingCase{"Stopped", {"status=Stopped"}, kNotPlaying}),
    [](const auto& info) { return std::string(info.param.label); });

// With nothing on the bus every word answers kNotPlaying, except currentsongid, which answers an
// empty string.
TEST_F(FakePlayerTest, WithoutAPlayerEveryWordSaysNotPlaying) {
  EXPECT_EQ(itunes("show"), kNotPlaying);
  EXPECT_EQ(itunes("next"), kNotPlaying);
  EXPECT_EQ(run("plcontrol", {"repeat", "all"}), kNotPlaying);
  EXPECT_EQ(itunes("currentsongid"), "");
}

TEST_F(FakePlayerTest, PlayPauseNextAndPreviousReachThePlayer) {
  startFake("fake");
  itunes("playpause");
  // state is sent in its full form with placeholder arguments; its fields are status, volume,
  // shuffle, repeat and muted, so the first playpause has left the fake paused at 50.
  EXPECT_EQ(run("itunes", {"state", "x", "x", "itunes"}), "paused%@50%@false%@off%@false%@");
  itunes("playpause");
  // next and prev answer with the show reply of the track they reach; the second playpause is
  // checked only through the log.
  EXPECT_EQ(itunes("next"), "Ana Lua%@Love <3%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@%@");
  EXPECT_EQ(itunes("prev"), "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@%@");
  EXPECT_EQ(fakeLog("fake"), (QStringList{"PlayPause", "PlayPause", "Next", "Previous"}));
  // The song id is the track's MPRIS object path, back at track 1 after next and prev.
  EXPECT_EQ(itunes("currentsongid"), "/fake/track/1");
}

TEST_F(FakePlayerTest, VolumeStepsByATenthAndMuteRemembersTheLevel) {
  startFake("fake");
  // The fake starts at 50; a step is 10 points, sent as the MPRIS fraction 60 / 100 = 0.6.
  EXPECT_EQ(itunes("volup"), "Volume 60");
  EXPECT_EQ(itunes("mute"), "Volume 60, muted");
  EXPECT_EQ(itunes("mute"), "Volume 60") << "a second mute restores the level kept in the data folder";
  EXPECT_EQ(itunes("mute"), "Volume 60, muted");
  EXPECT_EQ(itunes("voldown"), "Volume 50") << "a step while muted starts from the level before";
  // 120 is clamped to 100 and sent as 1; 'loud' is refused before anything reaches the player, so
  // seven words leave six sets in the log.
  EXPECT_EQ(itunes("setvolume", "120"), "Volume 100");
  EXPECT_EQ(itunes("setvolume", "loud"), "Volume takes a number from 0 to 100.");
  EXPECT_EQ(fakeLog("fake"), (QStringList{"Set Volume 0.6", "Set Volume 0", "Set Volume 0.6", "Set Volume 0",
                                          "Set Volume 0.5", "Set Volume 1"}));
}

TEST_F(FakePlayerTest, TheStateSaysWhetherItIsMutedAndTheLevelUnmutingRestores) {
  startFake("fake");
  // Each word is followed by a state read: while muted the volume field keeps the remembered 50
  // and only the fifth field turns true; volup from muted steps from 50 to 60 and unmutes.
  const struct {
    const char* word;
    const char* state;
  } steps[] = {{"mute", "playing%@50%@false%@off%@true%@"},
               {"mute", "playing%@50%@false%@off%@false%@"},
               {"mute", "playing%@50%@false%@off%@true%@"},
               {"volup", "playing%@60%@false%@off%@false%@"}};
  for (const auto& step : steps) {
    itunes(step.word);
    EXPECT_EQ(itunes("state"), step.state) << step.word;
  }
  EXPECT_EQ(fakeLog("fake"), (QStringList{"Set Volume 0", "Set Volume 0.5", "Set Volume 0", "Set Volume 0.6"}));
}

TEST_F(FakePlayerTest, ShuffleAndRepeatSetTheirProperties) {
  startFake("fake");
  EXPECT_EQ(run("plcontrol", {"shuffle", "true"}), "Shuffle on");
  EXPECT_EQ(run("plcontrol", {"repeat", "one"}), "Repeat one");
  EXPECT_EQ(itunes("state"), "playing%@50%@true%@one%@false%@");
  EXPECT_EQ(run("plcontrol", {"repeat", "all"}), "Repeat all");
  EXPECT_EQ(run("plcontrol", {"repeat", "off"}), "Repeat off");
  EXPECT_EQ(run("plcontrol", {"repeat", "twice"}), "Repeat takes off, all or one.");
  EXPECT_EQ(run("plcontrol", {"shuffle", "maybe"}), "Shuffle takes true or false.");
  // one maps to LoopStatus Track, all to Playlist and off to None; the two refused values add
  // nothing to the log.
  EXPECT_EQ(fakeLog("fake"),
            (QStringList{"Set Shuffle true", "Set LoopStatus Track", "Set LoopStatus Playlist", "Set LoopStatus None"}));
}

TEST_F(FakePlayerTest, WhatThePlayerDoesNotOfferIsAMessage) {
  // noshuffle and novolume take those properties away; with neither playlists nor tracklist given,
  // the fake offers no lists either.
  startFake("fake", {"noshuffle", "novolume"});
  EXPECT_EQ(run("plcontrol", {"shuffle", "true"}), "Fake Player does not offer shuffle.");
  EXPECT_EQ(itunes("volup"), "Fake Player does not offer a volume control.");
  EXPECT_EQ(itunes("mute"), "Fake Player does not offer a volume control.");
  EXPECT_EQ(itunes("setvolume", "40"), "Fake Player does not offer a volume control.");
  EXPECT_EQ(itunes("state"), "playing%@0%@false%@off%@false%@") << "no volume control reads as 0, never muted";
  EXPECT_EQ(itunes("listpl"), "Fake Player does not offer playlists.");
  // Playlist-shaped replies keep their trailing %@ even when they carry only a message.
  EXPECT_EQ(itunes("showplaylist", "0"), "There is no playlist with the id 0.%@");
  EXPECT_EQ(itunes("playsong", "0", "/fake/track/2"), "There is no track with the id /fake/track/2.");
  EXPECT_EQ(itunes("search", "fado", "genre", "createpl"),
            "Fake Player does not offer a search; load the track database to search.");
  EXPECT_EQ(run("qvresults", {"createplaylist", "x"}), "Fake Player does not offer a playlist of search results.");
  EXPECT_EQ(itunes("libraryfile"), "") << "an optional word the player lacks is answered empty";
  EXPECT_EQ(itunes("dance"), "Unknown command: dance");
}

TEST_F(FakePlayerTest, PlaylistsKeepTheirIdsAndPlay) {
  startFake("fake", {"playlists"});
  // Each entry is the id, the \"\\> separator and the name with & and quotes escaped as HTML
  // entities, ended by %@.
  const QString entries = "1\"\\>Road &amp; Rain%@2\"\\>Quiet &quot;Hours&quot;%@";
  EXPECT_EQ(itunes("listpl"), entries);
  EXPECT_EQ(itunes("listpl"), entries) << "ids kept in the data folder";
  EXPECT_EQ(itunes("listpl", "x", "x", "cdonly"), "");
  // Playing a playlist answers with show, whose seventh field is now the unescaped name and the
  // eighth its id 2.
  EXPECT_EQ(itunes("playplaylist", "2"),
            "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Quiet \"Hours\"%@2%@%@");
  EXPECT_EQ(itunes("playplaylist", "7"), "There is no playlist with the id 7.");
  EXPECT_EQ(itunes("showplaylist", "1"), "Fake Player does not offer the tracks of its playlists.%@");
  // Only the two listpl calls ask GetPlaylists; playplaylist 2 reaches the object path through the
  // ids kept from them, and the unknown id 7 sends nothing.
  EXPECT_EQ(fakeLog("fake"), (QStringList{"GetPlaylists Alphabetical", "GetPlaylists Alphabetical",
                                          "ActivatePlaylist /fake/playlist/quiet"}));
}

TEST_F(FakePlayerTest, TheTrackListIsListedAndPlayed) {
  startFake("fake", {"tracklist"});
  // A track list appears as the single playlist 0, named after the player.
  EXPECT_EQ(itunes("listpl"), "0\"\\>Fake Player%@");
  // Each track is a link whose tid is the percent-encoded object path and whose text is artist -
  // title, with < escaped as &lt; and non-ASCII left as is; the player name closes the reply
  // without a trailing %@.
  EXPECT_EQ(itunes("showplaylist", "0"),
            "<a href=\"/playsong.qv?plid=0&tid=%2Ffake%2Ftrack%2F1\">Ana Lua - Mar Aberto</a>%@"
            "<a href=\"/playsong.qv?plid=0&tid=%2Ffake%2Ftrack%2F2\">Ana Lua - Love &lt;3</a>%@"
            "<a href=\"/playsong.qv?plid=0&tid=%2Ffake%2Ftrack%2F3\">Ana Lua - Última</a>%@"
            "Fake Player");
  itunes("playsong", "0", "/fake/track/3");
  EXPECT_EQ(itunes("currentsongid"), "/fake/track/3");
  // An id not in the track list is refused without a GoTo, so the log holds one entry.
  EXPECT_EQ(itunes("playsong", "0", "17"), "There is no track with the id 17.");
  EXPECT_EQ(fakeLog("fake"), QStringList{"GoTo /fake/track/3"});
}

// A song from Quaverly's track database: its Location in the library file is opened.
TEST_F(FakePlayerTest, ATrackOfTheLibraryFileIsOpenedByItsLocation) {
  qvtest::writeFile(dir->filePath("library.xml"),
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                    "\t<key>Tracks</key>\n\t<dict>\n"
                    "\t\t<key>7</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>7</integer>\n"
                    "\t\t\t<key>Name</key><string>Seven</string>\n"
                    "\t\t\t<key>Location</key><string>file://localhost/music/S%C3%A9t%20e.flac</string>\n"
                    "\t\t</dict>\n"
                    "\t\t<key>8</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>8</integer>\n"
                    "\t\t</dict>\n"
                    "\t</dict>\n"
                    "\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n\t\t\t<key>Playlist ID</key><integer>7</integer>\n"
                    "\t\t\t<key>Location</key><string>file:///not/a/track</string>\n\t\t</dict>\n\t</array>\n"
                    "</dict>\n</plist>\n");
  startFake("fake");
  EXPECT_EQ(itunes("playsong", "5", "7", "usedb"),
            "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@%@");
  EXPECT_EQ(itunes("playsong", "5", "8", "usedb"), "There is no track with the id 8.") << "a track without a location";
  EXPECT_EQ(itunes("playsong", "5", "9", "usedb"), "There is no track with the id 9.");
  EXPECT_EQ(fakeLog("fake"), QStringList{"OpenUri file:///music/S%C3%A9t%20e.flac"});
}

TEST_F(FakePlayerTest, ThePlayingOneOfTwoIsChosenUnlessOneIsNamed) {
  startFake("alpha", {"identity=Alpha", "status=Paused"});
  startFake("beta", {"identity=Beta"});
  // Beta is chosen because it is playing, although Alpha was started first.
  EXPECT_EQ(itunes("show"), "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Beta%@%@%@");
  // wantedPlayer picks a player by its bus name suffix whatever its status; gamma, which has no
  // player, does not fall back to another.
  wantedPlayer = "alpha";
  EXPECT_EQ(itunes("show"), "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Alpha%@%@%@");
  wantedPlayer = "gamma";
  EXPECT_EQ(itunes("show"), kNotPlaying);
  wantedPlayer.clear();
  // playpause goes to the playing Beta and pauses it, so neither player is playing for the next
  // show.
  itunes("playpause");
  EXPECT_EQ(fakeLog("beta"), QStringList{"PlayPause"});
  EXPECT_EQ(itunes("show"), "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Alpha%@%@%@")
      << "with none playing, the first found";
}

TEST_F(FakePlayerTest, APlayerThatNeverAnswersCostsOneTimeOut) {
  startFake("hung", {"hang"});
  QElapsedTimer clock;
  clock.start();
  // The failure is a tab-separated record naming the player by its bus suffix.
  EXPECT_EQ(itunes("show"), "unreachable\tThe desktop player hung\tdid not answer in time");
  // A player started after the hang is still found and shown within the same time budget.
  startFake("other", {"identity=Other"});
  EXPECT_EQ(itunes("show"), "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Other%@%@%@");
  EXPECT_LT(clock.elapsed(), 9000) << "two calls, each well inside Quaverly's 10 seconds";
}

TEST_F(FakePlayerTest, APlayerThatLeavesMidCallIsUnreachableForThatCall) {
  startFake("leaving", {"leave", "identity=Leaving"});
  EXPECT_EQ(itunes("show"), "unreachable\tThe desktop player leaving\tdid not answer in time");
  // waitForName with false waits for the name to leave the bus; after that no player is found.
  ASSERT_TRUE(waitForName("org.mpris.MediaPlayer2.leaving", false));
  EXPECT_EQ(itunes("show"), kNotPlaying);
}

// A tiny HTTP server on loopback that answers every request with one body.
class PictureServer {
 public:
  // Listens on a free loopback port chosen by the system; each readyRead discards what arrived,
  // counts one request, answers with the whole body and its Content-Length, then closes the
  // connection.
  explicit PictureServer(QByteArray body) : body_(std::move(body)) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      QTcpSocket* socket = server_.nextPendingConnection();
      // The socket is the context object, so the handler goes away with that socket.
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
        socket->readAll();
        ++requests;
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body_.size()) +
                      "\r\nConnection: close\r\n\r\n" + body_);
        socket->disconnectFromHost();
      });
    });
  }
  // The port is read back from the server, since listen was given none.
  QString url() const { return "http://127.0.0.1:" + QString::number(server_.serverPort()) + "/cover"; }
  int requests = 0;

 private:
  QByteArray body_;
  QTcpServer server_;
};

struct ArtCase {
  const char* label;
  QByteArray picture;
  const char* fileName;  // empty: no art
};

class ArtTest : public BusSandbox, public ::testing::WithParamInterface<ArtCase> {
 protected:
  // The fake reads its art URL from the art-url file; the ninth show field must be the case's file
  // name and, when there is one, the file under temp must hold exactly the case's bytes.
  void expectArt(const QString& artUrl) {
    qvtest::writeFile(dir->filePath("art-url"), artUrl.toUtf8());
    startFake("fake", {"artfrom=" + dir->filePath("art-url")});
    const QString name = GetParam().fileName;
    EXPECT_EQ(itunes("show"), "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@" + name + "%@");
    if (!name.isEmpty()) {
      EXPECT_EQ(qvtest::readFile(dir->filePath("temp/" + name)), GetParam().picture);
    }
  }
};

TEST_P(ArtTest, FromAFile) {
  qvtest::writeFile(dir->filePath("music/cover"), GetParam().picture);
  expectArt("file://" + dir->filePath("music/cover"));
}

// The data URL always claims image/png, so the expected name follows the bytes, not the declared
// type.
TEST_P(ArtTest, FromDataUrl) { expectArt("data:image/png;base64," + GetParam().picture.toBase64()); }

TEST_P(ArtTest, OverHttpOnLoopback) {
  PictureServer server(GetParam().picture);
  expectArt(server.url());
}

// TooLarge is all of kPng followed by 9 << 20 = 9,437,184 filler bytes; it and OtherKind leave no
// art. The file URL has no extension, so in every case the name depends on the picture's bytes
// alone.
INSTANTIATE_TEST_SUITE_P(Pictures, ArtTest,
                         ::testing::Values(ArtCase{"Png", QByteArray(kPng, sizeof kPng - 1), "wbfittemp.png"},
                                           ArtCase{"Jpeg", QByteArray(kJpeg, sizeof kJpeg - 1), "wbfittemp.jpg"},
                                           ArtCase{"OtherKind", "GIF89a picture", ""},
                                           ArtCase{"TooLarge", QByteArray(kPng) + QByteArray(9 << 20, 'x'), ""}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FakePlayerTest, ThePictureIsFetchedOncePerTrackAndAgainWhenRemoved) {
  PictureServer server(QByteArray(kPng, sizeof kPng - 1));
  qvtest::writeFile(dir->filePath("art-url"), server.url().toUtf8());
  startFake("fake", {"artfrom=" + dir->filePath("art-url")});
  const QString shown = "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@wbfittemp.png%@";
  EXPECT_EQ(itunes("show"), shown);
  EXPECT_EQ(itunes("show"), shown);
  // The second show reuses the saved picture, so the server has been asked once.
  EXPECT_EQ(server.requests, 1);
  QFile::remove(dir->filePath("temp/wbfittemp.png"));
  // With the saved file removed, the same track fetches the picture again.
  EXPECT_EQ(itunes("show"), shown);
  EXPECT_EQ(server.requests, 2);
}

TEST_F(FakePlayerTest, ArtThatCannotBeHadLeavesNoOldPicture) {
  // A picture left from before must be removed when the new art cannot be read.
  qvtest::writeFile(dir->filePath("temp/wbfittemp.png"), kPng);
  qvtest::writeFile(dir->filePath("art-url"), "file:///nonexistent/cover.png");
  startFake("fake", {"artfrom=" + dir->filePath("art-url")});
  EXPECT_EQ(itunes("show"), "Ana Lua%@Mar Aberto%@Costa%@Fado%@2009%@1:07 / 3:42%@Fake Player%@%@%@");
  EXPECT_FALSE(QFile::exists(dir->filePath("temp/wbfittemp.png")));
}

}  // namespace
}  // namespace mpristest
