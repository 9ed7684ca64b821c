// The queue, seeking, the albums and the pictures, against the built-in player: each
// edit is checked in the player's own queue as well as in the API's answer.
#include <QDir>
#include <QImage>
#include <QJsonArray>

#include "ApiFixture.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "db/Sqlite.h"
#include "db/QueryConnection.h"

namespace {

// Fixture for the queue tests: queueIds reads the queue through the API and playersVersion asks
// the player directly, so each test can check one against the other.
class ApiQueue : public ApiFixture {
 protected:
  // The ids in the API's queue, in order.
  QStringList queueIds() {
    QStringList ids;
    // Each entry's id is read as text; an entry without an id adds an empty string, which then
    // fails the comparison with the player's list.
    for (const QJsonValue& track : get("/api/v1/queue").json()["tracks"].toArray())
      ids << track.toObject()["id"].toString();
    return ids;
  }
  // Asks the player for its queue header with start 0 and count 0; the answer is tab-separated
  // with the version in field 1, and value(1) gives an empty string if that field is missing.
  QString playersVersion() { return playerAnswers({"queue", 0, 0}).split('\t').value(1); }
};

// Playing playlist 7 from track 303 gives the queue 304, 303, with current at 1 because 303 is the
// second entry; the version is taken from the player, so the expected document does not depend on
// its value.
TEST_F(ApiQueue, TheQueueIsThePlayedPlaylistWithItsVersion) {
  post("/api/v1/play", R"({"playlist": "7", "track": "303"})");
  EXPECT_EQ(get("/api/v1/queue").json(),
            object(QByteArray(R"({"version":")") + playersVersion().toUtf8() +
                   R"(","length":2,"current":1,"start":0,"tracks":[)"
                   R"({"position":0,"id":"304","title":"Rainy Day","artist":"Ana Lua","album":"Costa","duration":3725},)"
                   R"({"position":1,"id":"303","title":"Rain Song","artist":"Ana Lua","album":"Costa","duration":222}]})"));
  // A page of it: from start, at most count entries.
  const QJsonObject page = get("/api/v1/queue?start=1&count=5").json();
  // A page keeps the full length (2) but lists only what lies from start on: from position 1, one
  // track is left even though count allows five.
  EXPECT_EQ(page["start"], 1);
  EXPECT_EQ(page["length"], 2);
  EXPECT_EQ(page["tracks"].toArray().size(), 1);
  EXPECT_EQ(page["tracks"].toArray()[0].toObject()["position"], 1);
  // A start equal to the length is not refused; it gives an empty list.
  EXPECT_EQ(get("/api/v1/queue?start=2").json()["tracks"], QJsonArray());
}

TEST_F(ApiQueue, AddMoveDeleteAndClearChangeThePlayersQueue) {
  post("/api/v1/play", R"({"playlist": "7"})");
  // Taken before the edit, to show that adding tracks gives the queue a new version.
  const QString before = playersVersion();
  // "next" inserts after the current entry (304 at position 0), so 301 and 302 come before 303.
  QJsonObject state = post("/api/v1/queue/add", R"({"at": "next", "tracks": ["301", "302"]})").json();
  EXPECT_EQ(playersQueue(), QStringList({"304", "301", "302", "303"}));
  EXPECT_EQ(queueIds(), playersQueue());
  // The answer is the state after it, with the queue's new version.
  EXPECT_EQ(state["queue"].toObject()["length"], 4);
  EXPECT_NE(state["queue"].toObject()["version"], before);
  EXPECT_EQ(state["queue"].toObject()["version"], playersVersion());
  // Adding to the queue does not change what plays: the current track is still 304.
  EXPECT_EQ(state["track"].toObject()["id"], "304");

  // "end" appends even a track that is already queued, so 301 now appears twice.
  post("/api/v1/queue/add", R"({"at": "end", "track": "301"})");
  EXPECT_EQ(playersQueue(), QStringList({"304", "301", "302", "303", "301"}));
  // Moving takes 303 out of position 3 and puts it at position 0, and every entry before it shifts
  // up by one.
  post("/api/v1/queue/move", R"({"from": 3, "to": 0})");
  EXPECT_EQ(playersQueue(), QStringList({"303", "304", "301", "302", "301"}));
  // Removes positions 4 and 2, which are both 301, leaving 303, 304, 302; because the list runs
  // highest first, the result is the same whether each position is read before or after the other
  // removal.
  post("/api/v1/queue/delete", R"({"positions": [4, 2]})");
  EXPECT_EQ(playersQueue(), QStringList({"303", "304", "302"}));
  // Playing position 2 starts 302 and moves current to 2.
  state = post("/api/v1/queue/play", R"({"position": 2})").json();
  EXPECT_EQ(state["status"], "playing");
  EXPECT_EQ(state["track"].toObject()["id"], "302");
  EXPECT_EQ(state["queue"].toObject()["current"], 2);
  // Clearing empties the player's queue and stops playback.
  state = post("/api/v1/queue/clear").json();
  EXPECT_EQ(playersQueue(), QStringList());
  EXPECT_EQ(state["status"], "stopped");
  EXPECT_EQ(state["queue"].toObject()["length"], 0);
}

TEST_F(ApiQueue, PlayingTracksReplacesTheQueueFromAPosition) {
  // The given tracks replace the queue, and position 1 starts the second of them, 301.
  const QJsonObject state = post("/api/v1/play", R"({"tracks": ["303", "301", "304"], "position": 1})").json();
  EXPECT_EQ(playersQueue(), QStringList({"303", "301", "304"}));
  EXPECT_EQ(state["track"].toObject()["id"], "301");
  EXPECT_EQ(state["queue"].toObject()["current"], 1);
  // An edited queue is no playlist of the library: none is named.
  EXPECT_EQ(state["playlist"], QJsonValue());
  // One track on its own joins the queue after the one that plays.
  EXPECT_EQ(post("/api/v1/play", R"({"track": "302"})").json()["track"].toObject()["id"], "302");
  EXPECT_EQ(playersQueue(), QStringList({"303", "301", "302", "304"}));
}

TEST_F(ApiQueue, SeekMovesWithinThePlayingTrack) {
  post("/api/v1/play", R"({"playlist": "7"})");
  // Pausing before the seek means the elapsed time cannot advance between the seek and the read
  // that follows.
  post("/api/v1/playpause");  // paused: the clock stands still
  QJsonObject state = post("/api/v1/seek", R"({"seconds": 120})").json();
  EXPECT_EQ(state["status"], "paused");
  EXPECT_EQ(state["elapsed"], 120);
  EXPECT_EQ(get("/api/v1/state").json()["elapsed"], 120);
  // Fractions are accepted: 7.5 comes back as 7, so the fraction is dropped rather than rounded
  // up.
  state = post("/api/v1/seek", R"({"seconds": 7.5})").json();
  EXPECT_EQ(state["elapsed"], 7);  // whole seconds, as the player shows them
}

// One refused request: name labels the test, and status and error are the HTTP code and the exact
// error text expected.
struct RefusalCase {
  const char* name;
  const char* path;
  const char* body;
  int status;
  const char* error;
};

// Lets gtest print a case by its name alone rather than by the raw bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ApiQueueRefusal : public ApiQueue, public ::testing::WithParamInterface<RefusalCase> {};

// Each refused command changes nothing: the player's queue stays the played playlist.
TEST_P(ApiQueueRefusal, AnswersTheErrorAndLeavesTheQueue) {
  // Every case starts from the queue 304, 303, so "a queue of 2" in the messages below refers to
  // this.
  post("/api/v1/play", R"({"playlist": "7"})");
  const RefusalCase& c = GetParam();
  const ApiReply reply = post(c.path, c.body);
  EXPECT_EQ(reply.status, c.status);
  // The error answer must hold the single key "error" and nothing else.
  EXPECT_EQ(reply.json(), QJsonObject({{"error", c.error}}));
  EXPECT_EQ(playersQueue(), QStringList({"304", "303"}));
}

// Malformed or missing fields get 400; requests that are well-formed but that the current state
// cannot satisfy (an unknown track, no database, a position past the queue) get 409; an unknown
// playlist gets 404. ApiQueue loads no database, so any album request is refused.
const RefusalCase kRefusals[] = {
    {"AddWithoutWhere", "/api/v1/queue/add", R"({"track": "301"})", 400, "at must be \"next\" or \"end\"."},
    {"AddTwoSources", "/api/v1/queue/add", R"({"at": "end", "track": "301", "playlist": "1"})", 400,
     "Name the tracks with one of track, tracks, album, artist, playlist or search."},
    {"AddEmptyList", "/api/v1/queue/add", R"({"at": "end", "tracks": []})", 400, "tracks must be a list of track ids."},
    {"AddUnknownTrack", "/api/v1/queue/add", R"({"at": "end", "track": "999"})", 409,
     "There is no track with the id 999."},
    {"AddUnknownPlaylist", "/api/v1/queue/add", R"({"at": "end", "playlist": "99"})", 404, "No such playlist."},
    {"AlbumWithoutDatabase", "/api/v1/queue/add", R"({"at": "end", "album": "1"})", 409,
     "Albums and artists need the track database."},
    {"MoveNegative", "/api/v1/queue/move", R"({"from": -1, "to": 0})", 400,
     "from and to must be positions in the queue."},
    {"MovePastTheEnd", "/api/v1/queue/move", R"({"from": 5, "to": 0})", 409,
     "There is no position 5 in a queue of 2."},
    {"DeleteNoList", "/api/v1/queue/delete", R"({"positions": 1})", 400,
     "positions must be a list of positions in the queue."},
    {"DeleteAFraction", "/api/v1/queue/delete", R"({"positions": [0.5]})", 400,
     "positions must be a list of positions in the queue."},
    {"PlayPastTheEnd", "/api/v1/queue/play", R"({"position": 2})", 409, "There is no position 2 in a queue of 2."},
    {"SeekText", "/api/v1/seek", R"({"seconds": "60"})", 400, "seconds must be a number from 0."},
    {"SeekNegative", "/api/v1/seek", R"({"seconds": -1})", 400, "seconds must be a number from 0."},
    {"PlayPositionPastTracks", "/api/v1/play", R"({"tracks": ["301"], "position": 1})", 400,
     "position must be less than 1."},
};

// Each instance is named after its case's name field, so those names must be unique and valid
// gtest names.
INSTANTIATE_TEST_SUITE_P(Api, ApiQueueRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiQueue, AQueueReadOutOfRangeIsRefused) {
  // The largest count accepted is 1000, so 1001 is refused, and a start that is not a number is
  // refused as well.
  EXPECT_EQ(get("/api/v1/queue?count=1001").json(),
            QJsonObject({{"error", "count must be a whole number from 0 to 1000."}}));
  EXPECT_EQ(get("/api/v1/queue?start=x").status, 400);
}

// Like ApiQueue, but with the track database loaded, which albums and artists need.
class ApiAlbums : public ApiQueue {
 protected:
  void SetUp() override {
    // The base setup runs first so that the database is loaded into a prepared environment.
    ApiQueue::SetUp();
    loadDatabase();
  }
  // Album ids come from the database rather than from the test data, so they are looked up by
  // name; if there is no such album, the result is an empty string.
  QString albumId(const QString& name) {
    sqlite::Connection connection(db::databasePath(), false);
    sqlite::Statement statement(connection, "select AlbumID from Albums where Album = ?");
    sqlite::Statement::Scope scope(statement);
    statement.bind(1, name);
    return statement.step() ? statement.row().text(0) : QString();
  }
  // Album names in the order the answer lists them.
  QStringList names(const QJsonObject& answer) {
    QStringList found;
    for (const QJsonValue& album : answer["albums"].toArray()) found << album.toObject()["name"].toString();
    return found;
  }
};

TEST_F(ApiAlbums, ListedByArtistOrNameAndFiltered) {
  const QJsonObject all = get("/api/v1/albums").json();
  // By default albums are ordered by artist (Ana Lua, Back\slash, then 𝄞 Clef), not by album name.
  EXPECT_EQ(names(all), QStringList({"Costa", "Tab\tAlbum", "Emoji 🎸"}));
  EXPECT_EQ(all["total"], 3);
  EXPECT_EQ(all["pages"], 1);
  const QString costa = albumId("Costa");
  EXPECT_EQ(all["albums"].toArray()[0].toObject(),
            object(QString(R"({"id":"%1","name":"Costa","artist":"Ana Lua","year":"2009","genre":"Fado",)"
                           R"("trackCount":2,"art":"/api/v1/art/album/%1"})")
                       .arg(costa)
                       .toUtf8()));
  // Sorted by name, "Emoji 🎸" comes before "Tab\tAlbum".
  EXPECT_EQ(names(get("/api/v1/albums?sort=name").json()), QStringList({"Costa", "Emoji 🎸", "Tab\tAlbum"}));
  EXPECT_EQ(names(get("/api/v1/albums?genre=Rock").json()), QStringList({"Emoji 🎸"}));
  // year is not an accepted sort key.
  EXPECT_EQ(get("/api/v1/albums?sort=year").status, 400);
  EXPECT_EQ(get("/api/v1/albums?artist=99999").json(), QJsonObject({{"error", "No such artist."}}));
  // A page past the last one gives an empty list rather than an error.
  EXPECT_EQ(get("/api/v1/albums?page=2").json()["albums"], QJsonArray());
}

TEST_F(ApiAlbums, AnAlbumWithItsTracksPlaysAndQueues) {
  const QString costa = albumId("Costa");
  const QJsonObject album = get("/api/v1/album/" + costa).json();
  EXPECT_EQ(album["name"], "Costa");
  // Filtering by the album's own artistId must list Costa first.
  EXPECT_EQ(get("/api/v1/albums?artist=" + album["artistId"].toString()).json()["albums"].toArray().first().toObject()["id"],
            costa);
  // The album's tracks come in album order, with disc and number null when the file gives none.
  EXPECT_EQ(album["tracks"],
            QJsonDocument::fromJson(R"([{"id":"303","title":"Rain Song","artist":"Ana Lua","disc":null,"number":null,)"
                                    R"("duration":222,"playlist":"1"},)"
                                    R"({"id":"304","title":"Rainy Day","artist":"Ana Lua","disc":null,"number":null,)"
                                    R"("duration":3725,"playlist":"1"}])")
                .array());
  EXPECT_EQ(get("/api/v1/album/99999").json(), QJsonObject({{"error", "No such album."}}));
  // From its second track, in the album's order.
  const QJsonObject state = post("/api/v1/play", QString(R"({"album": "%1", "position": 1})").arg(costa).toUtf8()).json();
  EXPECT_EQ(state["track"].toObject()["id"], "304");
  EXPECT_EQ(playersQueue(), QStringList({"303", "304"}));
  // With 304 current at position 1, "next" puts the album after it, which is also the end of the
  // queue.
  post("/api/v1/queue/add", QString(R"({"at": "next", "album": "%1"})").arg(costa).toUtf8());
  EXPECT_EQ(playersQueue(), QStringList({"303", "304", "303", "304"}));
}

TEST_F(ApiAlbums, CoversAreThumbnailsKeptByTheirDigest) {
  // 100 is no thumbnail size of its own; the answer shows it is served at 128.
  const QString target = "/api/v1/art/album/" + albumId("Costa") + "?size=100";
  const ApiReply first = get(target);
  // On failure the response header is printed to help diagnose the error.
  ASSERT_EQ(first.status, 200) << first.header.toStdString();
  // 604800 seconds is seven days.
  EXPECT_TRUE(first.header.contains("\r\nCache-Control: max-age=604800\r\n"));
  QImage image;
  ASSERT_TRUE(image.loadFromData(first.body));
  // Asked for 100: made at the next size up, never larger than the picture.
  EXPECT_LE(std::max(image.width(), image.height()), 128);
  // 8 is the length of "\r\nETag: ", so at points to the first character of the tag's value.
  const qsizetype at = first.header.indexOf("\r\nETag: ") + 8;
  const QByteArray etag = first.header.mid(at, first.header.indexOf("\r\n", at) - at);
  // The tag ends with the thumbnail size (-128) followed by its closing quote.
  EXPECT_TRUE(etag.endsWith("-128\""));
  // Exactly one thumbnail file has been written to the data folder.
  EXPECT_EQ(QDir(paths::dataFolder() + "/thumbnails").entryList(QDir::Files).size(), 1);
  // The track's own picture is the same thumbnail.
  EXPECT_EQ(get("/api/v1/art/track/303?size=100").body, first.body);
  // Sending the tag back must give 304 with an empty body.
  const ApiReply again = get(target, "If-None-Match: " + etag + "\r\n");
  EXPECT_EQ(again.status, 304);
  EXPECT_EQ(again.body, QByteArray());
  EXPECT_EQ(get("/api/v1/art/track/999").json(), QJsonObject({{"error", "There is no track with the id 999."}}));
  // size=0 is refused with 400.
  EXPECT_EQ(get(target.left(target.indexOf('?')) + "?size=0").status, 400);
}

}  // namespace
