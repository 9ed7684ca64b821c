// Playlists, search and browsing, with the track database and without it (from the
// built-in player's replies): whole documents.
#include <QJsonArray>
#include <QJsonDocument>

#include "ApiFixture.h"
#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"
#include "db/QueryConnection.h"
#include "db/Sqlite.h"
#include "support/TestSupport.h"

namespace {

// A JSON string literal, quotes included, that the templates below insert with %1 as playlist 7's
// name. It holds an escaped quote, backslashes and a character beyond the Basic Multilingual
// Plane, so each comparison also checks how the server escapes names.
const char kRoad[] = R"("Road & Rain \"\\\" 𝄞")";

// Going through UTF-8 keeps characters beyond the Basic Multilingual Plane intact, and a text that
// does not parse is reported by object.
QJsonObject doc(const QString& json) { return object(json.toUtf8().constData()); }

// Nothing is imported here, so each answer is built from the built-in player's replies.
class ApiWithoutDatabase : public ApiFixture {};

// Without the database the playlists come in the player's own order, with the audio CD last; the
// database test below puts it first.
TEST_F(ApiWithoutDatabase, PlaylistsFromThePlayer) {
  EXPECT_EQ(get("/api/v1/playlists").json(),
            doc(QString(R"({"playlists":[{"id":"1","name":"Library"},{"id":"7","name":%1},)"
                        R"({"id":"8","name":"Nothing Yet"},{"id":"audiocd","name":"Audio CD"}]})")
                    .arg(kRoad)));
}

TEST_F(ApiWithoutDatabase, APlaylistsTracksWithThePlayingOneMarked) {
  const QString tracks = R"({"id":"7","name":%1,"tracks":[)"
                         R"({"id":"304","title":"Rainy Day","artist":"Ana Lua","playing":%2},)"
                         R"({"id":"303","title":"Rain Song","artist":"Ana Lua","playing":%3}],)"
                         R"("page":1,"pages":1,"total":2})";
  // Before anything plays, neither track is marked, and the player lists 304 before 303.
  EXPECT_EQ(get("/api/v1/playlist/7").json(), doc(tracks.arg(kRoad, "false", "false")));
  // Playing 303 from playlist 7 makes the next listing mark that track and only it.
  post("/api/v1/play", R"({"playlist": "7", "track": "303"})");
  // The id is percent-encoded in the path.
  EXPECT_EQ(get("/api/v1/playlist/%37").json(), doc(tracks.arg(kRoad, "false", "true")));
  // An empty playlist still reports one page, not zero.
  EXPECT_EQ(get("/api/v1/playlist/8").json(),
            doc(R"({"id":"8","name":"Nothing Yet","tracks":[],"page":1,"pages":1,"total":0})"));
  // A page past the last echoes the page asked for with an empty track list, while pages and total
  // stay as they are.
  EXPECT_EQ(get("/api/v1/playlist/7?page=2").json(),
            doc(QString(R"({"id":"7","name":%1,"tracks":[],"page":2,"pages":1,"total":2})").arg(kRoad)));
}

// One query with the answer expected from each source. The two answers differ in album, which is
// null without the database.
struct SearchCase {
  const char* name;
  const char* target;
  const char* withoutDatabase;
  const char* withDatabase;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

// The cases are a match that ignores case, a plus read as a blank, a percent-encoded query that
// comes back decoded in q, a page past the last, and no match at all.
const SearchCase kSearches[] = {
    {"TitlesIgnoringCase", "/api/v1/search?q=RAIN",
     R"({"q":"RAIN","type":"all","tracks":[)"
     R"({"id":"303","title":"Rain Song","artist":"Ana Lua","album":null,"playlist":"1"},)"
     R"({"id":"304","title":"Rainy Day","artist":"Ana Lua","album":null,"playlist":"1"}],)"
     R"("artists":[],"albums":[],"page":1,"pages":1,"total":2})",
     R"({"q":"RAIN","type":"all","tracks":[)"
     R"({"id":"303","title":"Rain Song","artist":"Ana Lua","album":"Costa","playlist":"1"},)"
     R"({"id":"304","title":"Rainy Day","artist":"Ana Lua","album":"Costa","playlist":"1"}],)"
     R"("artists":[],"albums":[],"page":1,"pages":1,"total":2})"},
    {"PlusIsABlank", "/api/v1/search?q=rain+song&type=song",
     R"({"q":"rain song","type":"song","tracks":[)"
     R"({"id":"303","title":"Rain Song","artist":"Ana Lua","album":null,"playlist":"1"}],)"
     R"("artists":[],"albums":[],"page":1,"pages":1,"total":1})",
     R"({"q":"rain song","type":"song","tracks":[)"
     R"({"id":"303","title":"Rain Song","artist":"Ana Lua","album":"Costa","playlist":"1"}],)"
     R"("artists":[],"albums":[],"page":1,"pages":1,"total":1})"},
    {"ArtistBeyondTheBasicPlane", "/api/v1/search?q=%F0%9D%84%9E&type=artist",
     R"({"q":"𝄞","type":"artist","tracks":[)"
     R"({"id":"302","title":"Ctrl\u0001Char","artist":"𝄞 Clef","album":null,"playlist":"1"}],)"
     R"("artists":[],"albums":[],"page":1,"pages":1,"total":1})",
     R"({"q":"𝄞","type":"artist","tracks":[)"
     R"({"id":"302","title":"Ctrl\u0001Char","artist":"𝄞 Clef","album":"Emoji 🎸","playlist":"1"}],)"
     R"("artists":[],"albums":[],"page":1,"pages":1,"total":1})"},
    {"PageBeyondTheLast", "/api/v1/search?q=rain&page=2",
     R"({"q":"rain","type":"all","tracks":[],"artists":[],"albums":[],"page":2,"pages":1,"total":2})",
     R"({"q":"rain","type":"all","tracks":[],"artists":[],"albums":[],"page":2,"pages":1,"total":2})"},
    {"NoMatch", "/api/v1/search?q=zzz",
     R"({"q":"zzz","type":"all","tracks":[],"artists":[],"albums":[],"page":1,"pages":1,"total":0})",
     R"({"q":"zzz","type":"all","tracks":[],"artists":[],"albums":[],"page":1,"pages":1,"total":0})"},
};

class ApiSearch : public ApiFixture, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(ApiSearch, FromThePlayer) { EXPECT_EQ(get(GetParam().target).json(), doc(GetParam().withoutDatabase)); }

// The same query against the imported database, whose tracks carry their albums.
TEST_P(ApiSearch, FromTheDatabase) {
  loadDatabase();
  EXPECT_EQ(get(GetParam().target).json(), doc(GetParam().withDatabase));
}

// A database from before the search index (or a SQLite without FTS5): the same answers.
TEST_P(ApiSearch, FromTheDatabaseWithoutItsSearchIndex) {
  loadDatabase();
  {
    // The braces close this connection before the query connection is reopened.
    sqlite::Connection connection(db::databasePath(), false);
    ASSERT_TRUE(connection.exec("drop table TrackSearchIndex; drop table TrackSearch"));
  }
  // Reconnecting makes the query connection see the dropped tables; the empty callback discards
  // its messages.
  ASSERT_TRUE(db::connectQueryDatabase([](const QString&) {}));
  ASSERT_FALSE(modMain.idb->hasSearchIndex());
  EXPECT_EQ(get(GetParam().target).json(), doc(GetParam().withDatabase));
}

// gtest names each instance after its case, so those names must stay letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Api, ApiSearch, ::testing::ValuesIn(kSearches),
                         [](const auto& info) { return std::string(info.param.name); });

// The built-in player has a queue: the results play from it, and no playlist is
// written for them.
TEST_F(ApiWithoutDatabase, PlayResultsPlaysWhatTheSearchFindsFromTheQueue) {
  // The query "rain" finds 303 and 304. The first of them plays from the player's queue, so no
  // playlist is reported.
  const QJsonObject state = post("/api/v1/playresults", R"({"q": "rain"})").json();
  EXPECT_EQ(state["status"], "playing");
  EXPECT_EQ(state["track"].toObject()["id"], "303");
  EXPECT_EQ(state["playlist"], QJsonValue::Null);
  EXPECT_EQ(playersQueue(), (QStringList{"303", "304"}));
  // No playlist is written for the results, so none shows in the list.
  EXPECT_FALSE(get("/api/v1/playlists").body.contains("Quaverly Search Results"));
}

TEST_F(ApiWithoutDatabase, PlayResultsWithoutMatchesChangesNothing) {
  // No genre matches "zzz", yet the request still succeeds and the player stays stopped.
  const ApiReply reply = post("/api/v1/playresults", R"({"q": "zzz", "type": "genre"})");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json()["status"], "stopped");
}

class ApiWithDatabase : public ApiFixture {
 protected:
  // Every test here starts with the library imported.
  void SetUp() override {
    ApiFixture::SetUp();
    loadDatabase();
  }
  static QString artistId(const QString& name) { return idNamed("select ArtistID from Artists where ArtistName = ?", name); }
  static QString albumId(const QString& name) { return idNamed("select AlbumID from Albums where Album = ?", name); }
  // The import assigns the ids, so tests look them up by name instead of writing them in. The name
  // is bound as parameter 1, so its quotes, backslashes and tabs need no escaping. When no row
  // matches, the result is an empty string.
  static QString idNamed(const char* query, const QString& name) {
    sqlite::Connection connection(db::databasePath(), false);
    sqlite::Statement statement(connection, query);
    sqlite::Statement::Scope scope(statement);
    statement.bind(1, name);
    return statement.step() ? statement.row().text(0) : QString();
  }
};

TEST_F(ApiWithDatabase, StateAndCommandsSayTheDatabaseIsLoaded) {
  // %1 is the volume: 50 at first, 60 after one step up.
  const QString stopped =
      R"({"answering":true,"art":null,"capabilities":["queue","queueadd","queuemove","queuedelete","queueclear",)"
      R"("playqueue","playtrack","seek","art","changes"],"database":true,"duration":null,"elapsed":null,"login":false,)"
      R"("message":"Not playing.  Please click play/pause.","muted":false,"playlist":null,)"
      R"("queue":{"current":null,"length":0,"version":""},"repeat":"off","shuffle":false,"status":"stopped",)"
      R"("track":null,"volume":%1})";
  // The queue version is the player's own text, so it is filled in from the player before
  // comparing.
  EXPECT_EQ(get("/api/v1/state").json(), withQueueVersion(doc(stopped.arg(50))));
  EXPECT_EQ(post("/api/v1/volume", R"({"step": "up"})").json(), withQueueVersion(doc(stopped.arg(60))));
  // Next while stopped leaves the player stopped.
  const QJsonObject next = post("/api/v1/next").json();
  EXPECT_EQ(next["status"], "stopped");
  EXPECT_EQ(post("/api/v1/play", R"({"playlist": "7", "track": "303"})").json()["track"].toObject()["title"],
            "Rain Song");
}

TEST_F(ApiWithDatabase, PlaylistsFromTheDatabaseAfterThePlayersCds) {
  // Here the audio CD comes first and the database's playlists follow, which in this library is
  // also name order.
  EXPECT_EQ(get("/api/v1/playlists").json(),
            doc(QString(R"({"playlists":[{"id":"audiocd","name":"Audio CD"},{"id":"1","name":"Library"},)"
                        R"({"id":"8","name":"Nothing Yet"},{"id":"7","name":%1}]})")
                    .arg(kRoad)));
}

TEST_F(ApiWithDatabase, APlaylistsTracksByArtistAndTitle) {
  // Playing the playlist without a track starts 304, the first in the player's order. The database
  // still lists 303 first, since Rain Song sorts before Rainy Day.
  post("/api/v1/play", R"({"playlist": "7"})");
  EXPECT_EQ(get("/api/v1/playlist/7").json(),
            doc(QString(R"({"id":"7","name":%1,"tracks":[)"
                        R"({"id":"303","title":"Rain Song","artist":"Ana Lua","playing":false},)"
                        R"({"id":"304","title":"Rainy Day","artist":"Ana Lua","playing":true}],)"
                        R"("page":1,"pages":1,"total":2})")
                    .arg(kRoad)));
  // An unknown id and one that is not a number both give 404.
  EXPECT_EQ(get("/api/v1/playlist/999").status, 404);
  EXPECT_EQ(get("/api/v1/playlist/x7").status, 404);
  // The audio CD is the player's own.
  EXPECT_EQ(get("/api/v1/playlist/audiocd").json()["name"], "Audio CD");
}

// The parameter says whether the search index is kept (true) or dropped before the test.
class ApiSearchGroups : public ApiWithDatabase, public ::testing::WithParamInterface<bool> {};

TEST_P(ApiSearchGroups, AllGroupsArtistsAndAlbums) {
  if (!GetParam()) {
    {
      sqlite::Connection connection(db::databasePath(), false);
      ASSERT_TRUE(connection.exec("drop table TrackSearchIndex; drop table TrackSearch"));
    }
    ASSERT_TRUE(db::connectQueryDatabase([](const QString&) {}));
  }
  // Confirms that the query connection sees the index exactly when the parameter says so.
  ASSERT_EQ(modMain.idb->hasSearchIndex(), GetParam());
  // All four tracks are found for "a". Among the artists only Ana Lua and Back\slash contain it,
  // and among the albums only Costa and Tab\tAlbum. Each album's art path ends in its own id.
  EXPECT_EQ(get("/api/v1/search?q=a").json(),
            doc(QString(R"({"q":"a","type":"all","tracks":[)"
                        R"({"id":"303","title":"Rain Song","artist":"Ana Lua","album":"Costa","playlist":"1"},)"
                        R"({"id":"304","title":"Rainy Day","artist":"Ana Lua","album":"Costa","playlist":"1"},)"
                        R"({"id":"301","title":"Say \"Hi\" \\ Bye","artist":"Back\\slash","album":"Tab\tAlbum",)"
                        R"("playlist":"1"},)"
                        R"({"id":"302","title":"Ctrl\u0001Char","artist":"𝄞 Clef","album":"Emoji 🎸","playlist":"1"}],)"
                        R"("artists":[{"id":"%1","name":"Ana Lua"},{"id":"%2","name":"Back\\slash"}],)"
                        R"("albums":[{"id":"%3","name":"Costa","artist":"Ana Lua","art":"/api/v1/art/album/%3"},)"
                        R"({"id":"%4","name":"Tab\tAlbum","artist":"Back\\slash","art":"/api/v1/art/album/%4"}],)"
                        R"("page":1,"pages":1,"total":4})")
                    .arg(artistId("Ana Lua"), artistId("Back\\slash"), albumId("Costa"), albumId("Tab\tAlbum"))));
}

INSTANTIATE_TEST_SUITE_P(Api, ApiSearchGroups, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "WithSearchIndex" : "WithoutIt"); });

// Behind a trusted proxy at a sub-path, the albums' pictures are under it too.
TEST_F(ApiWithDatabase, AlbumPicturesAreUnderTheProxysPrefix) {
  // Trusting the loopback address makes the server believe this client's X-Forwarded-Prefix. The
  // prefix /home/music has no trailing slash and goes before /api/v1/art/album/<id>.
  modMain.TrustedProxies = "127.0.0.1";
  const QByteArray prefix = "X-Forwarded-Prefix: /home/music\r\n";
  const QJsonArray found = get("/api/v1/search?q=costa", prefix).json()["albums"].toArray();
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].toObject()["art"], "/home/music/api/v1/art/album/" + albumId("Costa"));
  // The album document builds its art path the same way the search does.
  const QJsonObject album = get("/api/v1/album/" + albumId("Costa"), prefix).json();
  EXPECT_EQ(album["art"], "/home/music/api/v1/art/album/" + albumId("Costa")) << QJsonDocument(album).toJson().data();
}

TEST_F(ApiWithDatabase, BrowseGenresArtistsAndTracks) {
  const QString ana = artistId("Ana Lua");
  // The genres come back sorted.
  EXPECT_EQ(get("/api/v1/browse/genres").json(), doc(R"({"genres":["Fado","Jazz","Rock"]})"));
  // The genre filter ignores case, so "fado" finds Fado, and the genre is echoed as it was asked.
  EXPECT_EQ(get("/api/v1/browse/artists?genre=fado").json(),
            doc(QString(R"({"genre":"fado","artists":[{"id":"%1","name":"Ana Lua"}]})").arg(ana)));
  EXPECT_EQ(get("/api/v1/browse/artists").json(),
            doc(QString(R"({"genre":null,"artists":[{"id":"%1","name":"Ana Lua"},{"id":"%2","name":"Back\\slash"},)"
                        R"({"id":"%3","name":"𝄞 Clef"}]})")
                    .arg(ana, artistId("Back\\slash"), artistId(QString::fromUtf8("𝄞 Clef")))));
  // %2 is inserted as raw JSON: null when no genre is asked, a quoted string otherwise.
  const QString tracks = R"({"id":"%1","name":"Ana Lua","genre":%2,"tracks":[%3]})";
  const QString both = R"({"id":"303","title":"Rain Song","artist":"Ana Lua","album":"Costa","playlist":"1"},)"
                       R"({"id":"304","title":"Rainy Day","artist":"Ana Lua","album":"Costa","playlist":"1"})";
  EXPECT_EQ(get("/api/v1/browse/artist/" + ana).json(), doc(tracks.arg(ana, "null", both)));
  EXPECT_EQ(get("/api/v1/browse/artist/" + ana + "?genre=FADO").json(), doc(tracks.arg(ana, "\"FADO\"", both)));
  // Ana Lua has no Jazz tracks, so the list is empty but the artist is still found.
  EXPECT_EQ(get("/api/v1/browse/artist/" + ana + "?genre=Jazz").json(), doc(tracks.arg(ana, "\"Jazz\"", "")));
  // An artist id that does not exist gives 404 with an error document.
  const ApiReply unknown = get("/api/v1/browse/artist/99999");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.body, R"({"error":"No such artist."})");
}

TEST_F(ApiWithDatabase, PlayResultsPlaysTheDatabasesFindsFromTheQueue) {
  // The artist search "ana" finds both of Ana Lua's tracks, and they play from the queue just as
  // without the database.
  const QJsonObject state = post("/api/v1/playresults", R"({"q": "ana", "type": "artist"})").json();
  EXPECT_EQ(state["status"], "playing");
  EXPECT_EQ(state["track"].toObject()["id"], "303");
  EXPECT_EQ(state["playlist"], QJsonValue::Null);
  EXPECT_EQ(playersQueue(), (QStringList{"303", "304"}));
  EXPECT_FALSE(get("/api/v1/playlists").body.contains("Quaverly Search Results"));
}

}  // namespace

namespace {

// A library of 510 tracks, "Song 001" to "Song 510" (ids 1001 to 1510), all in "Library":
// more than one page of a search and of a playlist.
class ApiPaging : public ApiFixture, public ::testing::WithParamInterface<bool> {
 protected:
  // Writes an XML property list of kTracks tracks, all in a "Library" playlist with id 1. Numbers
  // are padded to three digits, so the names sort in id order.
  void SetUp() override {
    ApiFixture::SetUp();
    QByteArray tracks, items;
    for (int n = 1; n <= kTracks; ++n) {
      const QByteArray id = QByteArray::number(1000 + n);
      tracks += "\t\t<key>" + id + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" + id +
                "</integer>\n\t\t\t<key>Name</key><string>Song " + QByteArray::number(n).rightJustified(3, '0') +
                "</string>\n\t\t\t<key>Artist</key><string>Paging</string>\n\t\t\t<key>Album</key><string>Pages"
                "</string>\n\t\t\t<key>Genre</key><string>Test</string>\n\t\t\t<key>Total Time</key><integer>60000"
                "</integer>\n\t\t</dict>\n";
      items += "\t\t\t\t<dict>\n\t\t\t\t\t<key>Track ID</key><integer>" + id + "</integer>\n\t\t\t\t</dict>\n";
    }
    // The file goes into the test's folder and replaces the fixture's library before any import.
    const QString path = dir->path() + "/paging.xml";
    qvtest::writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                            "\t<key>Tracks</key>\n\t<dict>\n" + tracks +
                                "\t</dict>\n\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n"
                                "\t\t\t<key>Master</key><true/>\n\t\t\t<key>Name</key><string>Library</string>\n"
                                "\t\t\t<key>Playlist ID</key><integer>1</integer>\n"
                                "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n" + items +
                                "\t\t\t</array>\n\t\t</dict>\n\t</array>\n</dict>\n</plist>\n");
    modMain.itunesfile = path;
    // With true the library is imported into the database; with false the player gives the
    // answers.
    if (GetParam()) loadDatabase();
  }

  // The ids of a page's tracks.
  static QStringList ids(const QJsonObject& answer) {
    // The id of each track on the page, in order.
    QStringList found;
    for (const QJsonValue& track : answer["tracks"].toArray()) found << track.toObject()["id"].toString();
    return found;
  }
  // The ids of tracks first to last, both included, so idRange(501, 510) is 1501 to 1510.
  static QStringList idRange(int first, int last) {
    QStringList range;
    for (int n = first; n <= last; ++n) range << QString::number(1000 + n);
    return range;
  }

  static constexpr int kTracks = 510;
};

// At 50 a page, 510 tracks make 11 pages, and the last one holds 10 tracks (501 to 510); page 12
// is empty.
TEST_P(ApiPaging, SearchFiftyTracksAPage) {
  QJsonObject page = get("/api/v1/search?q=song&type=song").json();
  EXPECT_EQ(ids(page), idRange(1, 50));
  EXPECT_EQ(page["pages"], 11);
  EXPECT_EQ(page["total"], kTracks);
  page = get("/api/v1/search?q=song&type=song&page=11").json();
  EXPECT_EQ(ids(page), idRange(501, 510));
  EXPECT_EQ(page["page"], 11);
  EXPECT_EQ(page["total"], kTracks);
  EXPECT_EQ(ids(get("/api/v1/search?q=song&type=song&page=12").json()), QStringList());
}

// At 500 a page, 510 tracks make 2 pages, the second with ids 1501 to 1510.
TEST_P(ApiPaging, PlaylistFiveHundredTracksAPage) {
  QJsonObject page = get("/api/v1/playlist/1").json();
  EXPECT_EQ(ids(page), idRange(1, 500));
  EXPECT_EQ(page["pages"], 2);
  page = get("/api/v1/playlist/1?page=2").json();
  EXPECT_EQ(ids(page), idRange(501, 510));
  EXPECT_EQ(page["page"], 2);
  EXPECT_EQ(page["total"], kTracks);
}

// Each test runs once for each source.
INSTANTIATE_TEST_SUITE_P(Api, ApiPaging, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "FromTheDatabase" : "FromThePlayer"); });

}  // namespace
