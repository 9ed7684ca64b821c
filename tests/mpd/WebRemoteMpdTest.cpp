// The web remote in front of the MPD player and a real MPD: every player route in the
// normal style, with MPD's state checked after each.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "MpdFixture.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "app/TextCodec.h"
#include "db/DatabaseOperations.h"
#include "db/DbTestSupport.h"
#include "db/DoResultPL.h"
#include "db/LibraryImport.h"
#include "db/QueryConnection.h"
#include "pages/PageWrappers.h"
#include "server/ExpectedText.h"
#include "server/WebRemoteFixture.h"
#include "support/LogLines.h"
#include "player/PlayerChannel.h"
#include "support/TestSupport.h"

namespace mpdtest {
namespace {

// Quaverly's scripts inherit its environment, read once; so every test's MPD listens on
// the same port, chosen when the first test starts.
quint16 sharedPort() {
  // Runs once per process: the variables are set before any test starts the web remote or a
  // script, and every later call returns the same port.
  static const quint16 port = [] {
    const quint16 p = qvtest::freePort();
    qputenv("MPD_HOST", "127.0.0.1");
    qputenv("MPD_PORT", QByteArray::number(p));
    // Cleared so that no password in the test runner's own environment reaches the scripts.
    qunsetenv("MPD_PASSWORD");
    return p;
  }();
  return port;
}

// With the database loaded the control bar offers browsing by artist after the playlists.
QString controlBar() {
  // The "Playlists" link as it stands in the expected bar; the "Browse" link is inserted right
  // after it.
  const QString playlists = "href = \"/listpl\">Playlists</a> ";
  QString bar = expected::kControlBar;
  if (modMain.loadcomplete)
    bar.replace(playlists, playlists + "<a title=\"Browse Artists\" class=\"button\" href = \"/artistbrowse.qv?startp=1\">Browse</a> ");
  return bar;
}

QByteArray page(const QString& body, const Moment& m) {
  // A whole expected page: greeting, the body, two line breaks and the control bar, in the page's
  // text encoding.
  return html(text::toPageEncoding(PlainResponse(greeting(m) + body + "<br><br>" + controlBar())));
}

class WebRemoteMpdTest : public WebRemoteFixture, public MpdSandbox {
 protected:
  void SetUp() override {
    // Taken before the web remote starts, so the environment it passes to the scripts already
    // names this port.
    const quint16 port = sharedPort();
    WebRemoteFixture::SetUp();
    if (HasFatalFailure()) return;
    modMain.blDisplayArt = true;
    dataFolder = paths::dataFolder();
    tempFolder = paths::tempItemsFolder();
    // Each test starts MPD on an empty folder of its own, so no database, state or playlists carry
    // over from the test before.
    QDir(dataFolder + "/mpd").removeRecursively();
    startMpd(port);
    if (IsSkipped() || HasFatalFailure()) return;
    // The player is only set once MPD runs, so no page is served by the MPD player before there is
    // an MPD to reach.
    modMain.player = QStringLiteral(QV_BUILD_DIR "/players/mpd");
  }
  void TearDown() override {
    // The web remote stops first, so no call of it is still going to MPD when MPD stops.
    WebRemoteFixture::TearDown();
    stopMpd();
  }

  // The now-playing page, its elapsed time read off the page and checked to be no later
  // than MPD's own clock.
  void expectNowPlaying(const QByteArray& response, const QString& fields, const QString& total,
                        const QString& playlist, const QString& artFile) {
    // Captures the elapsed "m:ss" (1), its minutes (2) and seconds (3), and the total after the
    // slash (4).
    static const QRegularExpression timeRow("<tr><td>Time:</td><td>((\\d+):(\\d\\d)) / ([^<]*)</td></tr>");
    const QRegularExpressionMatch time = timeRow.match(QString::fromLatin1(response));
    ASSERT_TRUE(time.hasMatch()) << response.toStdString();
    EXPECT_EQ(time.captured(4), total);
    // Elapsed time on the page, in seconds, may be at most one second past MPD's: a page showing
    // 0:03 passes while MPD is at 2.5 s, since 3 ≤ 2 + 1.
    EXPECT_LE(time.captured(2).toUInt() * 60 + time.captured(3).toUInt(), mpd->state().elapsedMs / 1000 + 1);
    // An empty playlist name gives an empty id field.
    const QString id = playlist.isEmpty() ? QString() : playlistId(playlist);
    // The expected fields take the elapsed time from the page itself, so the comparison below
    // holds whatever second the page was made in; splitting on "%@" yields the row values in
    // order.
    const QStringList shown = (fields + time.captured(0).section("<td>", 2).section(" / ", 0, 0) + " / " + total +
                               "%@" + playlist + "%@" + id + "%@")
                                  .split("%@");
    expectResponse(response, [&](const Moment& m) {
      // Without an art file the art cell is a non-breaking space; otherwise an image whose query
      // carries the moment's stamp.
      const QString art = artFile.isEmpty() ? QStringLiteral("&nbsp;")
                                            : "<img height=170 width=170 src=\"/" + artFile + "?ts=" + m.stamp + "\">";
      return page(expected::normalTable(shown, " ", art), m);
    });
  }
  void expectMessage(const QByteArray& response, const QString& message) {
    expectResponse(response, [&](const Moment& m) { return page(message, m); });
  }
};

TEST_F(WebRemoteMpdTest, ShowAndPollWhileMpdIsStopped) {
  expectMessage(get("/show"), kNotPlaying);
  EXPECT_EQ(get("/poll"), html(QString("POLL OK")));
  // Neither showing nor polling starts MPD playing.
  EXPECT_EQ(mpd->state().state, "stop");
}

TEST_F(WebRemoteMpdTest, PlayPauseNextAndPreviousDriveMpd) {
  // With nothing queued, play-pause queues MPD's whole database in its own order and plays the
  // first song, listed as "Library".
  const QStringList uris = mpd->databaseUris();
  expectNowPlaying(get("/playpause"), "Ensemble Ébène%@Prélude à l’été%@Été indien%@Classique%@1998%@", "1:01",
                   "Library", "wbfittemp.jpg");
  EXPECT_EQ(mpd->state().state, "play");
  EXPECT_EQ(mpd->state().queue, uris);

  get("/playpause");
  EXPECT_EQ(mpd->state().state, "pause");
  // "Next" from a paused song moves on; the Nocturne has no picture, so the art cell stays empty.
  expectNowPlaying(get("/next"), "Ensemble Ébène%@Nocturne &amp; Fugue%@Été indien%@Classique%@1998%@", "1:15",
                   "Library", "");
  EXPECT_EQ(mpd->state().songUri, kNocturne);
  expectNowPlaying(get("/prev"), "Ensemble Ébène%@Prélude à l’été%@Été indien%@Classique%@1998%@", "1:01", "Library",
                   "wbfittemp.jpg");
  EXPECT_EQ(mpd->state().songUri, kPrelude);
  // The served file must end, after the HTTP headers, with the song's embedded JPEG byte for byte.
  EXPECT_EQ(get("/wbfittemp.jpg").endsWith("\r\n\r\n" + embeddedJpeg()), true) << "the embedded picture is served";
  expectNowPlaying(get("/show"), "Ensemble Ébène%@Prélude à l’été%@Été indien%@Classique%@1998%@", "1:01", "Library",
                   "wbfittemp.jpg");
}

TEST_F(WebRemoteMpdTest, VolumeAndMuteRoutesChangeMpdsVolume) {
  get("/playpause");
  // Paused, MPD's elapsed time stays still between a page and its check; the volume is set to a
  // known 50 before the routes run.
  mpd->command({"pause", "1"});
  mpd->command({"setvol", "50"});
  const QString fields = "Ensemble Ébène%@Prélude à l’été%@Été indien%@Classique%@1998%@";
  const struct {
    const char* route;
    int volume;
  } steps[] = {{"/volup/", 60}, {"/voldown", 50}, {"/mute", 0}, {"/mute", 50}, {"/mute", 0}, {"/volup/", 60}};
  for (const auto& step : steps) {
    expectNowPlaying(get(step.route), fields, "1:01", "Library", "wbfittemp.jpg");
    EXPECT_EQ(mpd->state().volume, step.volume) << step.route;
  }
}

struct ModeRoute {
  const char* route;
  const char* message;
  bool random, repeat, single;
};

class ModeRouteTest : public WebRemoteMpdTest, public ::testing::WithParamInterface<ModeRoute> {};

TEST_P(ModeRouteTest, SetsMpdsModes) {
  const ModeRoute& c = GetParam();
  // Each mode is first set against what the case expects, but only the modes its route should
  // change: a shuffle route must flip random and leave repeat and single, a repeat route the
  // reverse.
  const bool shuffle = QString(c.route).startsWith("/shuffle");
  mpd->command({"random", QString::number(shuffle ? !c.random : c.random)});
  mpd->command({"repeat", QString::number(shuffle ? c.repeat : !c.repeat)});
  // For "/repeatall" (random on, repeat on, single off) MPD starts with random on, repeat off and
  // single on, so the route must turn repeat on and single off and leave random alone.
  mpd->command({"single", QString::number(shuffle ? c.single : !c.single)});
  expectMessage(get(c.route), c.message);
  const MpdState s = mpd->state();
  EXPECT_EQ(s.random, c.random);
  EXPECT_EQ(s.repeat, c.repeat);
  EXPECT_EQ(s.single, c.single);
}

INSTANTIATE_TEST_SUITE_P(Routes, ModeRouteTest,
                         ::testing::Values(ModeRoute{"/shuffleon", "Shuffle set to On", true, false, false},
                                           ModeRoute{"/shuffleoff", "Shuffle set to Off", false, true, true},
                                           ModeRoute{"/repeatoff", "Repeat set to Off", false, false, false},
                                           ModeRoute{"/repeatall", "Repeat set to All", true, true, false},
                                           ModeRoute{"/repeatone", "Repeat set to One", false, true, true}));

QString playlistLinks(const QString& id, const QString& name) {
  // One row of the playlist list: a link that shows the playlist and a "[>]" link that plays it,
  // ending in CRLF.
  return "<a href=\"/showplaylist.qv?plid=" + id + "\"\\>" + name +
         "</a>&nbsp;&nbsp;<a title=\"Play playlist\" href=\"/playplaylist.qv?plid=" + id + "\"\\>[>]</a><br>\r\n";
}

TEST_F(WebRemoteMpdTest, PlaylistRoutesListShowAndPlayMpdsPlaylists) {
  // A name with typographic apostrophes, so the names and ids in links are checked beyond ASCII.
  mpd->command({"playlistadd", "Mix ’n’ Match", kSummer});
  mpd->command({"playlistadd", "Mix ’n’ Match", kMorning});
  const QString library = playlistId("Library"), mix = playlistId("Mix ’n’ Match");
  // Stored playlists are listed after "Library", which stands for MPD's whole database.
  expectMessage(get("/listpl"), playlistLinks(library, "Library") + playlistLinks(mix, "Mix ’n’ Match"));

  const QString summerLine = "<a href=\"/playsong.qv?plid=" + mix + "&tid=" + trackId(kSummer) + "\">坂本 龍 - 夏の歌</a>";
  const QString morningLine =
      "<a href=\"/playsong.qv?plid=" + mix + "&tid=" + trackId(kMorning) + "\">Radio Sun - Morning Show</a>";
  expectMessage(get("/showplaylist.qv?plid=" + mix), summerLine + "<br>" + morningLine + "<br>" +
                                                         "<a href=\"/playplaylist.qv?plid=" + mix +
                                                         "\">Play all: Mix ’n’ Match</a><br>");

  // Playing a stored playlist queues just its songs; the first song's picture is written to the
  // temp folder as a PNG.
  expectNowPlaying(get("/playplaylist.qv?plid=" + mix), "坂本 龍%@夏の歌%@夏%@J-Pop%@2003%@", "1:20", "Mix ’n’ Match",
                   "wbfittemp.png");
  EXPECT_EQ(mpd->state().queue, (QStringList{kSummer, kMorning}));
  EXPECT_EQ(qvtest::readFile(tempDir() + "/wbfittemp.png"), coverPng());

  expectNowPlaying(get("/playsong.qv?plid=" + mix + "&tid=" + trackId(kMorning)),
                   "Radio Sun%@Morning Show%@Broadcasts%@Talk%@2011%@", "1:04", "Mix ’n’ Match", "");
  EXPECT_EQ(mpd->state().songUri, kMorning);
  // Playing a song without a picture removes the picture of the song before it.
  EXPECT_FALSE(QFile::exists(tempDir() + "/wbfittemp.png")) << "no stale picture";
}

TEST_F(WebRemoteMpdTest, SearchBuildsTheResultsPlaylistInMpdAndPlaysIt) {
  // The search text is "été" percent-encoded as UTF-8, matched against album names.
  const QByteArray response = get("/search.qv?search=%C3%A9t%C3%A9&type=album&startp=1");
  // The page's search stores its results in MPD under kResults, in the order the tracks are
  // listed.
  EXPECT_EQ(mpd->storedPlaylist(kResults), (QStringList{kPrelude, kNocturne}));
  const QString results = playlistId(kResults);
  expectMessage(response, "<a href=\"/playsong.qv?plid=" + results + "&tid=" + trackId(kPrelude) +
                              "\">Ensemble Ébène - Prélude à l’été</a><br>" + "<a href=\"/playsong.qv?plid=" + results +
                              "&tid=" + trackId(kNocturne) + "\">Ensemble Ébène - Nocturne &amp; Fugue</a><br>" +
                              "<a href=\"/playplaylist.qv?plid=" + results + "\">Play all</a><br>");
  expectNowPlaying(get("/playresults"), "Ensemble Ébène%@Prélude à l’été%@Été indien%@Classique%@1998%@", "1:01",
                   kResults, "wbfittemp.jpg");
  EXPECT_EQ(mpd->state().queue, (QStringList{kPrelude, kNocturne}));
  // A search with no match shows the no-matches message and nothing else.
  expectMessage(get("/search.qv?search=nothing%20like%20it&type=name&startp=1"), QString(kNoMatches) + "<br>");
}

TEST_F(WebRemoteMpdTest, AStoppedMpdIsNamedOnThePageAndFailsThePoll) {
  mpd->stop();
  // While MPD is down the page names MPD's host and port and the connection error.
  expectMessage(get("/show"), "MPD at 127.0.0.1:" + QString::number(mpd->port()) + ": Connection refused");
  EXPECT_EQ(get("/poll"), html(QString("BAD POLL")));
  ASSERT_TRUE(mpd->start()) << mpd->error().toStdString();
  // Asked again in the background: once it answers, calls reach MPD again.
  ASSERT_TRUE(qvtest::waitUntil([] { return PlayerChannel::instance().answering(); }, 10000));
  get("/playpause");
  EXPECT_EQ(mpd->state().state, "play") << "the next call reaches MPD again";
  // The failure was also logged, in a wording of its own.
  EXPECT_TRUE(qvtest::logMessages().contains("MPD at 127.0.0.1:" + QString::number(mpd->port()) +
                                             " is not answering: Connection refused"));
}

}  // namespace
}  // namespace mpdtest

namespace mpdtest {
namespace {

// With the track database built from MPD's own export, pages list the database's rows
// and play them through MPD by the same ids.
class WebRemoteMpdDatabaseTest : public WebRemoteMpdTest {
 protected:
  void SetUp() override {
    WebRemoteMpdTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The database file is removed, so each test imports MPD's library from scratch.
    QFile::remove(db::databasePath());
    // The library file is whatever path the MPD player's "libraryfile" script call returns.
    modMain.itunesfile = itunes("libraryfile");
    modMain.blUseDB = true;
    DBLoad();
    // Import runs in the background; the test waits up to 60 seconds for it to end before any page
    // is asked for.
    ASSERT_TRUE(qvtest::waitUntil([] { return !db::importRunning(); }, 60000));
    ASSERT_TRUE(modMain.loadcomplete);
  }
  void TearDown() override {
    // Waits for a running import or results playlist to finish before the database is dropped;
    // loadcomplete is reset so the next test's control bar has no "Browse" link.
    qvtest::waitUntil([] { return !db::importRunning() && !ResultPL(); }, 20000);
    modMain.idb.reset();
    modMain.loadcomplete = false;
    WebRemoteMpdTest::TearDown();
  }
  QString songLine(const QString& uri, const QString& shown) const {
    // A search or browse row: a link that plays the song within "Library" by its track id.
    return "<a href=\"/playsong.qv?plid=" + playlistId("Library") + "&tid=" + trackId(uri) + "\">" + shown + "</a><br>";
  }
};

// The library follows MPD: an update that brings a new album and a new stored playlist
// shows in searches and in the playlist list without a restart.
TEST_F(WebRemoteMpdDatabaseTest, AnUpdateOfMpdShowsWithoutARestart) {
  // The library watch is started by hand, with intervals of its own, and the test waits until it
  // watches.
  core->libraryWatch.setIntervals(200, 1000);
  core->libraryWatch.start();
  ASSERT_TRUE(qvtest::waitUntil([&] { return core->libraryWatch.watching(); }));
  // copyRetagged returns an empty string on success and the reason otherwise.
  const QString why = copyRetagged(mpd->musicFolder(), kSummer, "Harbour/01.flac", {"TITLE=Quay", "ALBUM=Harbour"});
  ASSERT_TRUE(why.isEmpty()) << why.toStdString();
  // MPD's update time counts whole seconds: the update must fall in a later one.
  const qint64 second = QDateTime::currentSecsSinceEpoch();
  ASSERT_TRUE(qvtest::waitUntil([&] { return QDateTime::currentSecsSinceEpoch() > second; }));
  // The update is expected to find one song more than the generated set: the retagged copy.
  ASSERT_TRUE(mpd->updateDatabase(int(generatedSongs().size()) + 1)) << mpd->error().toStdString();
  mpd->command({"playlistadd", "Harbour Nights", "Harbour/01.flac"});
  // Up to 70 seconds for the watch to notice and log a fresh import.
  ASSERT_TRUE(qvtest::waitUntil(
      [] { return qvtest::logMessages().contains("The player's library changed: importing it again"); }, 70000))
      << qvtest::logMessages().join('\n').toStdString();
  ASSERT_TRUE(qvtest::waitUntil([] { return !db::importRunning() && modMain.loadcomplete; }, 60000));
  // Both the new album and the new stored playlist must show with no restart of the web remote.
  EXPECT_TRUE(get("/search.qv?search=Harbour&type=album&startp=1").contains("Quay"));
  EXPECT_TRUE(get("/listpl").contains("Harbour Nights"));
}

TEST_F(WebRemoteMpdDatabaseTest, SearchListsTheDatabaseAndItsResultsPlayInMpd) {
  const QByteArray response = get("/search.qv?search=%C3%A9t%C3%A9&type=album&startp=1");
  // With the database, results come in its order (Nocturne first) and carry the album in brackets,
  // unlike MPD's own search above.
  expectMessage(response, songLine(kNocturne, "Ensemble Ébène - Nocturne &amp; Fugue [Été indien]") +
                              songLine(kPrelude, "Ensemble Ébène - Prélude à l’été [Été indien]") +
                              "<br><a href=\"/playresults\">Play all</a><br>");
  // The results playlist is written to MPD in the background; ResultPL() turns false once that is
  // done.
  ASSERT_TRUE(qvtest::waitUntil([] { return !ResultPL(); }, 20000));
  EXPECT_EQ(mpd->storedPlaylist(kResults), (QStringList{kNocturne, kPrelude}))
      << "the results playlist is built in MPD";

  get("/playsong.qv?plid=" + playlistId("Library") + "&tid=" + trackId(kPrelude));
  EXPECT_EQ(mpd->state().songUri, kPrelude);
  // Playing one song from "Library" queues MPD's whole database and starts at that song.
  EXPECT_EQ(mpd->state().queue, mpd->databaseUris());

  expectNowPlaying(get("/playresults"), "Ensemble Ébène%@Nocturne &amp; Fugue%@Été indien%@Classique%@1998%@", "1:15",
                   kResults, "");
  // Playing the results replaces the queue with them, in the same order as the search page.
  EXPECT_EQ(mpd->state().queue, (QStringList{kNocturne, kPrelude}));
}

TEST_F(WebRemoteMpdDatabaseTest, BrowseByGenreAndArtistThenPlayATrack) {
  const QByteArray genres = get("/dobrowse");
  EXPECT_TRUE(genres.contains("<a href=\"/browsegenre.qv?gid=J-Pop&startp=1\">J-Pop</a><br>"));
  const QByteArray artists = get("/browsegenre.qv?gid=J-Pop&startp=1");
  // The artist's id is read from the database, as the page builds its link from it.
  const QString artistId = dbtest::rows("select ArtistID from Artists where ArtistName = '坂本 龍'").value(0);
  expectMessage(artists, "<a href=\"/browseartist.qv?bygenre=true&aid=" + artistId + "&startp=1\">坂本 龍</a><br><br>");
  expectMessage(get("/browseartist.qv?bygenre=true&aid=" + artistId + "&startp=1"),
                songLine(kSummer, "坂本 龍 - 夏の歌") + "<br>");
  expectNowPlaying(get("/playsong.qv?plid=" + playlistId("Library") + "&tid=" + trackId(kSummer)),
                   "坂本 龍%@夏の歌%@夏%@J-Pop%@2003%@", "1:20", "Library", "wbfittemp.png");
  EXPECT_EQ(mpd->state().songUri, kSummer);
}


// The API's queue, seek, albums and covers, each checked in MPD's own queue.
class ApiMpdTest : public WebRemoteMpdDatabaseTest {
 protected:
  QJsonObject post(const QString& target, const QByteArray& body = "{}") {
    // A raw POST with an Origin equal to the host and a JSON body; every call here is expected to
    // answer 200.
    const QByteArray response = request("POST " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                        QByteArray::number(port) + "\r\nOrigin: http://127.0.0.1:" +
                                        QByteArray::number(port) + "\r\nContent-Type: application/json\r\n"
                                        "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(response.startsWith("HTTP/1.1 200 OK\r\n")) << response.toStdString();
    // The reply's JSON object, parsed from after the blank line ending the headers.
    return QJsonDocument::fromJson(response.mid(response.indexOf("\r\n\r\n") + 4)).object();
  }
  QByteArray apiGet(const QString& target) {
    const QByteArray response = get(target);
    return response.mid(response.indexOf("\r\n\r\n") + 4);
  }
  QString albumId(const QString& name) {
    // The first album id with that exact name; an empty string when no row matches.
    return dbtest::rows("select AlbumID from Albums where Album = '" + name + "'").value(0);
  }
};

TEST_F(ApiMpdTest, QueueCommandsAndSeekChangeMpdsQueue) {
  const QString prelude = trackId(kPrelude), nocturne = trackId(kNocturne), summer = trackId(kSummer);
  // Two tracks with "position" 1 queue both and start at the second, the Nocturne (positions count
  // from 0).
  QJsonObject state = post("/api/v1/play", QString(R"({"tracks": ["%1", "%2"], "position": 1})")
                                               .arg(prelude, nocturne).toUtf8());
  EXPECT_EQ(mpd->state().queue, (QStringList{kPrelude, kNocturne}));
  EXPECT_EQ(mpd->state().songUri, kNocturne);
  EXPECT_EQ(state["track"].toObject()["id"], nocturne);

  mpd->command({"pause", "1"});
  post("/api/v1/seek", R"({"seconds": 60})");
  // Seeking while paused lands within a second of 60 s.
  EXPECT_NEAR(double(mpd->state().elapsedMs), 60000, 1000);

  // "Play next" on an album: its tracks right after the one that plays, in track order.
  post("/api/v1/queue/add", QString(R"({"at": "next", "album": "%1"})").arg(albumId("Été indien")).toUtf8());
  // The album's two tracks go right after the playing one at index 1, in track order: Prelude,
  // Nocturne, then the album again.
  EXPECT_EQ(mpd->state().queue, (QStringList{kPrelude, kNocturne, kPrelude, kNocturne}));
  post("/api/v1/queue/add", QString(R"({"at": "end", "track": "%1"})").arg(summer).toUtf8());
  // The Summer song is added at index 4 and moved to the front, which shifts the playing Nocturne
  // to index 2.
  post("/api/v1/queue/move", R"({"from": 4, "to": 0})");
  EXPECT_EQ(mpd->state().queue, (QStringList{kSummer, kPrelude, kNocturne, kPrelude, kNocturne}));
  EXPECT_EQ(mpd->state().songUri, kNocturne);  // what plays stays playing
  // Deleting indexes 3 and 4 removes the album's second copy.
  post("/api/v1/queue/delete", R"({"positions": [3, 4]})");
  EXPECT_EQ(mpd->state().queue, (QStringList{kSummer, kPrelude, kNocturne}));

  // The API's queue is MPD's, with MPD's version.
  const QJsonObject queue = QJsonDocument::fromJson(apiGet("/api/v1/queue")).object();
  QStringList ids;
  for (const QJsonValue& track : queue["tracks"].toArray()) ids << track.toObject()["id"].toString();
  EXPECT_EQ(ids, (QStringList{summer, prelude, nocturne}));
  // "current" is the playing song's index in the queue: 2 after the moves above.
  EXPECT_EQ(queue["current"], 2);
  EXPECT_EQ(queue["version"], QString::number(mpd->state().queueVersion));

  state = post("/api/v1/queue/clear");
  EXPECT_EQ(mpd->state().queue, QStringList());
  // Clearing the queue leaves MPD stopped.
  EXPECT_EQ(state["status"], "stopped");
}

// The app's "play all" of a search fills MPD's queue; no stored playlist appears in MPD
// for other clients to list (the pages' search still makes one).
TEST_F(ApiMpdTest, PlayingResultsFillsTheQueueAndStoresNoPlaylist) {
  const QStringList before = mpd->storedPlaylists();
  // The API's search runs against the database, so its order is the database's: Nocturne, then
  // Prelude.
  const QJsonObject state = post("/api/v1/playresults", R"({"q": "été", "type": "album"})");
  EXPECT_EQ(mpd->state().queue, (QStringList{kNocturne, kPrelude}));
  EXPECT_EQ(mpd->state().songUri, kNocturne);
  EXPECT_EQ(state["status"], "playing");
  // The state names no playlist, and MPD's stored playlists are the same as before the call.
  EXPECT_EQ(state["playlist"], QJsonValue::Null);
  EXPECT_EQ(mpd->storedPlaylists(), before);
  EXPECT_FALSE(mpd->storedPlaylists().contains(kResults));
}

TEST_F(ApiMpdTest, AnAlbumsCoverIsItsSongsEmbeddedPicture) {
  const QString album = albumId("Été indien");
  const QJsonObject listed = QJsonDocument::fromJson(apiGet("/api/v1/album/" + album)).object();
  ASSERT_EQ(listed["tracks"].toArray().size(), 2);
  EXPECT_EQ(listed["tracks"].toArray()[0].toObject()["id"], trackId(kPrelude));
  // Track numbers run 1 and 2 in the order listed.
  EXPECT_EQ(listed["tracks"].toArray()[0].toObject()["number"], 1);
  EXPECT_EQ(listed["tracks"].toArray()[1].toObject()["number"], 2);
  QImage embedded, cover;
  ASSERT_TRUE(embedded.loadFromData(embeddedJpeg()));
  // The cover is asked for at 1024 pixels, larger than the embedded picture.
  ASSERT_TRUE(cover.loadFromData(apiGet(listed["art"].toString() + "?size=1024")));
  // Never enlarged: the same picture, encoded again.
  ASSERT_EQ(cover.size(), embedded.size());
  // The centre pixels must agree within 12 per channel, leaving room for the picture being encoded
  // again.
  const QColor a = embedded.pixelColor(embedded.width() / 2, embedded.height() / 2);
  const QColor b = cover.pixelColor(cover.width() / 2, cover.height() / 2);
  EXPECT_NEAR(a.red(), b.red(), 12);
  EXPECT_NEAR(a.green(), b.green(), 12);
  EXPECT_NEAR(a.blue(), b.blue(), 12);
}


}  // namespace
}  // namespace mpdtest
