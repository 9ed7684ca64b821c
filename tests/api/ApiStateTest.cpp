// Now playing and the commands, against the built-in player: every answer is compared
// as a whole document (its keys in order, as the API writes them).
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include "ApiFixture.h"
#include "app/ModMain.h"

namespace {

// The queue's version is the player's own text: withQueueVersion puts it in.
const char kStopped[] =
    R"({"answering":true,"art":null,"capabilities":["queue","queueadd","queuemove","queuedelete","queueclear",)"
    R"("playqueue","playtrack","seek","art","changes"],"database":false,"duration":null,"elapsed":null,"login":false,)"
    R"("message":"Not playing.  Please click play/pause.","muted":false,"playlist":null,)"
    R"("queue":{"current":null,"length":0,"version":""},"repeat":"off","shuffle":false,"status":"stopped",)"
    R"("track":null,"volume":50})";

// What a player without the structured words adds to its state.
const char kWithoutWords[] = R"("answering":true,"capabilities":[],"queue":null)";

// Returns a copy of base with each key in changes added or overwritten; base is taken by value, so
// the caller's object is left as it was.
QJsonObject changed(QJsonObject base, const QJsonObject& changes) {
  for (auto it = changes.begin(); it != changes.end(); ++it) base[it.key()] = it.value();
  return base;
}

// Fixture that builds expected state documents from kStopped, filling in the values that only the
// player knows: the queue version and the art URL.
class ApiState : public ApiFixture {
 protected:
  // kStopped leaves the version empty; withQueueVersion fills in the player's current one.
  QJsonObject stopped() { return withQueueVersion(object(kStopped)); }
  // The capabilities list as compact JSON text, so it can be spliced into expected raw bodies.
  static QByteArray capabilities() {
    return QJsonDocument(object(kStopped)["capabilities"].toArray()).toJson(QJsonDocument::Compact);
  }
  // The player's own queue header, as JSON.
  QByteArray queueHeader() {
    // The player's header is split on tabs: field 1 is the version, 2 the length and 3 the current
    // position, and current and length are spliced in unquoted.
    const QStringList header = playerAnswers({"queue", 0, 0}).split('\t');
    return R"({"current":)" + header.value(3).toUtf8() + R"(,"length":)" + header.value(2).toUtf8() +
           R"(,"version":")" + header.value(1).toUtf8() + R"("})";
  }
  // The art URL of the picture the player wrote: it changes with the file.
  QString artUrl() const {
    const QFileInfo art(albumArtPath("wbfittemp.png"));
    // The query joins the file's modification time in milliseconds and its size, so a rewritten
    // picture gives a new URL.
    return "/wbfittemp.png?v=" + QString::number(art.lastModified().toMSecsSinceEpoch()) + "-" +
           QString::number(art.size());
  }
  // Track 304 of playlist 7, paused at its start.
  QJsonObject pausedRainyDay() {
    // Playlist 7 starts at 304, so current is 0 in a queue of two; the player's message is cleared
    // once a track is loaded.
    return changed(stopped(), {{"status", "paused"},
                                      {"queue", withQueueVersion(object(R"({"queue":{"current":0,"length":2}})"))["queue"]},
                                      {"message", QJsonValue()},
                                      {"track", object(R"({"id":"304","title":"Rainy Day","artist":"Ana Lua",)"
                                                       R"("album":"Costa","genre":"Fado","year":"2009"})")},
                                      {"elapsed", 0},
                                      {"duration", 3725},
                                      {"playlist", object(R"({"id":"7","name":"Road & Rain \"\\\" 𝄞"})")},
                                      {"art", artUrl()}});
  }
};

TEST_F(ApiState, StoppedSaysSoWithThePlayersMessage) {
  const ApiReply reply = get("/api/v1/state");
  const QByteArray body = QJsonDocument(stopped()).toJson(QJsonDocument::Compact);
  // Header and body are compared byte for byte, not just as parsed JSON.
  EXPECT_EQ(reply.header + reply.body, apiHeader(200, body) + body);
}

TEST_F(ApiState, APausedTrackWithEveryField) {
  EXPECT_EQ(post("/api/v1/play", R"({"playlist": "7"})").status, 200);
  const ApiReply paused = post("/api/v1/playpause");
  // The command's own answer and a later state read must be the same document.
  EXPECT_EQ(paused.json(), pausedRainyDay());
  EXPECT_EQ(get("/api/v1/state").json(), pausedRainyDay());
}

// Quotes, backslashes and control characters escaped; characters beyond the Basic
// Multilingual Plane as they are, in UTF-8.
TEST_F(ApiState, NamesAreEscapedForJson) {
  // Raw bytes are compared here because parsed equality would not show how each character was
  // escaped.
  post("/api/v1/play", R"({"playlist": "1", "track": "301"})");
  ApiReply reply = post("/api/v1/playpause");
  QByteArray expected = R"({"answering":true,"art":")" + artUrl().toUtf8() + R"(","capabilities":)" +
                        capabilities() + R"(,"database":false,"duration":200,"elapsed":0,"login":false,"message":null,"muted":false,)"
                        R"("playlist":{"id":"1","name":"Library"},"queue":)" + queueHeader() +
             R"(,"repeat":"off","shuffle":false,"status":"paused",)"
                        R"("track":{"album":"Tab\tAlbum","artist":"Back\\slash","genre":"Jazz","id":"301",)"
                        R"("title":"Say \"Hi\" \\ Bye","year":"2001"},"volume":50})";
  EXPECT_EQ(reply.header + reply.body, apiHeader(200, expected) + expected);

  post("/api/v1/play", R"({"playlist": "1", "track": "302"})");
  reply = post("/api/v1/playpause");
  expected = R"({"answering":true,"art":")" + artUrl().toUtf8() + R"(","capabilities":)" + capabilities() +
             R"(,"database":false,"duration":185,"elapsed":0,"login":false,"message":null,"muted":false,)"
             R"("playlist":{"id":"1","name":"Library"},"queue":)" + queueHeader() +
             R"(,"repeat":"off","shuffle":false,"status":"paused",)"
             R"("track":{"album":"Emoji 🎸","artist":"𝄞 Clef","genre":"Rock","id":"302",)"
             R"("title":"Ctrl\u0001Char","year":"1999"},"volume":50})";
  EXPECT_EQ(reply.body, expected);
}

// From stopped, play/pause starts playlist 1 (Library) at its first track, 301, in a queue of
// four.
TEST_F(ApiState, PlayPauseStartsTheLibraryWhenStopped) {
  const QJsonObject playing = post("/api/v1/playpause").json();
  // The clock runs while it plays: a second may have passed.
  ASSERT_TRUE(playing["elapsed"].isDouble());
  EXPECT_LE(playing["elapsed"].toInt(), 1);
  EXPECT_EQ(playing, changed(stopped(),
                             {{"status", "playing"},
                              {"message", QJsonValue()},
                              {"track", object(R"({"id":"301","title":"Say \"Hi\" \\ Bye","artist":"Back\\slash",)"
                                               R"("album":"Tab\tAlbum","genre":"Jazz","year":"2001"})")},
                              {"elapsed", playing["elapsed"]},
                              {"duration", 200},
                              {"playlist", object(R"({"id":"1","name":"Library"})")},
                              {"queue", withQueueVersion(object(R"({"queue":{"current":0,"length":4}})"))["queue"]},
                              {"art", artUrl()}}));
}

TEST_F(ApiState, NextAndPreviousFollowThePlaylist) {
  post("/api/v1/play", R"({"playlist": "7"})");
  post("/api/v1/playpause");
  // Next from 304 goes to 303, and previous goes back to 304.
  const QJsonObject next = post("/api/v1/next").json();
  EXPECT_EQ(next["track"].toObject()["id"], "303");
  EXPECT_EQ(next["duration"], 222);
  EXPECT_EQ(post("/api/v1/previous").json()["track"].toObject()["id"], "304");
  // The player itself must agree that 304 is the current track, not just the API's answer.
  EXPECT_EQ(playerSays("currentsongid"), "304");
}

struct CommandCase {
  const char* name;
  const char* path;
  const char* body;
  const char* changes;  // what differs from the stopped state afterwards
  // Fields separated by %@: status, volume, shuffle, repeat and muted, with a trailing separator.
  const char* playerState;  // the player's own state reply afterwards
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class ApiCommand : public ApiState, public ::testing::WithParamInterface<CommandCase> {};

// Each case starts stopped at volume 50, so changes lists only what the command altered.
TEST_P(ApiCommand, ChangesThePlayerAndAnswersTheState) {
  const CommandCase& c = GetParam();
  const ApiReply reply = post(c.path, c.body);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.json(), changed(stopped(), object(c.changes)));
  EXPECT_EQ(playerSays("state"), QString::fromUtf8(c.playerState));
}

const CommandCase kCommands[] = {
    {"VolumeUp", "/api/v1/volume", R"({"step": "up"})", R"({"volume": 60})", "stopped%@60%@false%@off%@false%@"},
    {"VolumeDown", "/api/v1/volume", R"({"step": "down"})", R"({"volume": 40})", "stopped%@40%@false%@off%@false%@"},
    {"VolumeLevel", "/api/v1/volume", R"({"level": 30})", R"({"volume": 30})", "stopped%@30%@false%@off%@false%@"},
    // The built-in player keeps to steps of ten.
    {"VolumeLevelBetweenSteps", "/api/v1/volume", R"({"level": 34})", R"({"volume": 30})",
     "stopped%@30%@false%@off%@false%@"},
    {"VolumeLevelZero", "/api/v1/volume", R"({"level": 0})", R"({"volume": 0})", "stopped%@0%@false%@off%@false%@"},
    {"VolumeLevelHundred", "/api/v1/volume", R"({"level": 100.0})", R"({"volume": 100})",
     "stopped%@100%@false%@off%@false%@"},
    {"Mute", "/api/v1/mute", "{}", R"({"muted": true})", "stopped%@50%@false%@off%@true%@"},
    {"ShuffleOn", "/api/v1/shuffle", R"({"on": true})", R"({"shuffle": true})", "stopped%@50%@true%@off%@false%@"},
    {"ShuffleOff", "/api/v1/shuffle", R"({"on": false})", "{}", "stopped%@50%@false%@off%@false%@"},
    {"RepeatAll", "/api/v1/repeat", R"({"mode": "all"})", R"({"repeat": "all"})", "stopped%@50%@false%@all%@false%@"},
    {"RepeatOne", "/api/v1/repeat", R"({"mode": "one"})", R"({"repeat": "one"})", "stopped%@50%@false%@one%@false%@"},
    // Fields a command does not read are ignored.
    {"ExtraFieldsIgnored", "/api/v1/mute", R"({"please": true})", R"({"muted": true})",
     "stopped%@50%@false%@off%@true%@"},
};

INSTANTIATE_TEST_SUITE_P(Api, ApiCommand, ::testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApiState, MutingTwiceUnmutes) {
  post("/api/v1/mute");
  // The second mute undoes the first, bringing the state back to exactly the stopped document.
  EXPECT_EQ(post("/api/v1/mute").json(), stopped());
}

// A player without the optional state command: the API shows what it can.
class ApiWithoutPlayerState : public ApiFixture {
 protected:
  // Runs WebRemoteFixture::SetUp in place of ApiFixture's, and each test then sets the player's
  // replies itself.
  void SetUp() override { WebRemoteFixture::SetUp(); }
};

TEST_F(ApiWithoutPlayerState, StatusFollowsTheShownTrack) {
  // The show reply is %@-separated: artist, title, album, genre, year, "elapsed / duration",
  // playlist name and playlist id; "0:01 / 1:00" becomes 1 and 60, and a running clock gives
  // playing.
  player->setReply("itunes", "show", "A \"1\"%@B\\2%@C%@D%@1999%@0:01 / 1:00%@Library%@1%@%@");
  EXPECT_EQ(get("/api/v1/state").json(),
            object(R"({"status":"playing","track":{"id":null,"title":"B\\2","artist":"A \"1\"","album":"C",)"
                   R"("genre":"D","year":"1999"},"elapsed":1,"duration":60,"volume":null,"muted":null,)"
                   R"("shuffle":null,"repeat":null,"playlist":{"id":"1","name":"Library"},"art":null,)"
                   R"("database":false,"login":false,"message":null,)" + QByteArray(kWithoutWords) + "}"));
}

TEST_F(ApiWithoutPlayerState, FourStateFieldsLeaveMutedOpen) {
  // A time of "live" gives null elapsed and duration, and an empty year stays an empty string.
  player->setReply("itunes", "show", "A%@B%@C%@D%@%@live%@Radio%@r1%@%@");
  // The state reply has only four fields, so muted stays null while volume, shuffle and repeat are
  // filled in.
  player->setReply("itunes", "state", "paused%@30%@true%@one%@");
  // Without the state command, the track id comes from currentsongid.
  player->setReply("itunes", "currentsongid", "t9");
  EXPECT_EQ(get("/api/v1/state").json(),
            object(R"({"status":"paused","track":{"id":"t9","title":"B","artist":"A","album":"C",)"
                   R"("genre":"D","year":""},"elapsed":null,"duration":null,"volume":30,"muted":null,)"
                   R"("shuffle":true,"repeat":"one","playlist":{"id":"r1","name":"Radio"},"art":null,)"
                   R"("database":false,"login":false,"message":null,)" + QByteArray(kWithoutWords) + "}"));
}

TEST_F(ApiWithoutPlayerState, NoReplyIsStoppedWithoutMessage) {
  // When the player gives no reply, the state is stopped, with every player field null and no
  // message.
  EXPECT_EQ(get("/api/v1/state").json(),
            object(R"({"status":"stopped","track":null,"elapsed":null,"duration":null,"volume":null,"muted":null,)"
                   R"("shuffle":null,"repeat":null,"playlist":null,"art":null,"database":false,"login":false,"message":null,)" +
                   QByteArray(kWithoutWords) + "}"));
}

}  // namespace
