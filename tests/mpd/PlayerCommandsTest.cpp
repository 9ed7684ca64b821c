// Every command word of the three scripts, answered from a real MPD, with MPD's state
// checked after each.
#include <QFile>
#include <map>

#include "MpdFixture.h"
#include "support/TestSupport.h"

namespace mpdtest {
namespace {

// Helpers that build the replies the scripts should give, from MPD's live state and from the
// fixture's id helpers.
class PlayerCommandsTest : public MpdFixture {
 protected:
  // The now-playing reply for the paused song, its time taken from MPD.
  QString nowPlaying(const QString& fields, unsigned totalSeconds, const QString& playlist, const QString& id,
                     const QString& art) const {
    // The elapsed time is read from MPD when this runs, so it matches the script's reply only
    // while MPD is paused. fields already ends in "%@"; the time, playlist name, playlist id and
    // art file name follow, each closed by "%@".
    return fields + minutesSeconds(mpd->state().elapsedMs) + " / " + minutesSeconds(totalSeconds * 1000) + "%@" +
           playlist + "%@" + id + "%@" + art + "%@";
  }
  QString line(const QString& plid, const QString& uri, const QString& shown) const {
    // One link per song, carrying the playlist id and the song's track id. shown must already be
    // in the form the script prints, with HTML entities where needed, such as "&amp;".
    return "<a href=\"/playsong.qv?plid=" + plid + "&tid=" + trackId(uri) + "\">" + shown + "</a>%@";
  }
  // A stored playlist of three songs in this order, with curly apostrophes in its name, made
  // through MPD directly rather than through the scripts.
  void makeMix() {
    mpd->command({"playlistadd", "Mix ’n’ Match", kSummer});
    mpd->command({"playlistadd", "Mix ’n’ Match", kMorning});
    mpd->command({"playlistadd", "Mix ’n’ Match", kUntagged});
  }
};

TEST_F(PlayerCommandsTest, AStoppedPlayerShowsNothingPlaying) {
  // The streamed message carries the word, so a failure names which of the three broke.
  for (const char* word : {"show", "next", "prev"}) EXPECT_EQ(itunes(word), kNotPlaying) << word;
  EXPECT_EQ(itunes("currentsongid"), "");
  EXPECT_EQ(mpd->state().state, "stop");
}

TEST_F(PlayerCommandsTest, PlayPauseFromAStopPlaysTheWholeLibrary) {
  const QString reply = itunes("playpause");
  const MpdState playing = mpd->state();
  EXPECT_EQ(playing.state, "play");
  // From a stop, playpause queues the whole database in MPD's order and starts its first song,
  // which is Prelude.
  EXPECT_EQ(playing.queue, mpd->databaseUris());
  EXPECT_EQ(playing.songUri, kPrelude);
  EXPECT_TRUE(reply.startsWith("Ensemble Ébène%@Prélude à l’été%@")) << reply.toStdString();

  const QString paused = itunes("playpause");
  EXPECT_EQ(mpd->state().state, "pause");
  // The second playpause pauses and answers with the full now-playing line; Prelude has an
  // embedded JPEG, so the art is the .jpg file.
  EXPECT_EQ(paused, nowPlaying("Ensemble Ébène%@Prélude à l’été%@Été indien%@Classique%@1998%@", 61, "Library",
                               playlistId("Library"), "wbfittemp.jpg"));
  EXPECT_EQ(itunes("show"), paused);
  EXPECT_EQ(itunes("currentsongid"), trackId(kPrelude));

  itunes("playpause");
  EXPECT_EQ(mpd->state().state, "play");
}

TEST_F(PlayerCommandsTest, StartPlayResumesAndLeavesPlaybackAlone) {
  // The first call passes the extra arguments "x", "x", "itunes"; the later calls pass none. A
  // playing MPD stays playing, and a paused one is resumed.
  itunes("startplay", "x", "x", "itunes");
  EXPECT_EQ(mpd->state().state, "play");
  itunes("startplay");
  EXPECT_EQ(mpd->state().state, "play") << "start-up does not pause a playing MPD";
  mpd->command({"pause", "1"});
  itunes("startplay");
  EXPECT_EQ(mpd->state().state, "play");
}

// What each song shows before its time: artist, name, album, genre, year; and its length.
struct Shown {
  QString fields;
  unsigned seconds;
};
// The untagged song shows its file name as its name and leaves artist, album, genre and year
// empty.
const std::map<QString, Shown> kShown = {
    {kPrelude, {"Ensemble Ébène%@Prélude à l’été%@Été indien%@Classique%@1998%@", 61}},
    {kNocturne, {"Ensemble Ébène%@Nocturne & Fugue%@Été indien%@Classique%@1998%@", 75}},
    {kEvensong, {"Opus Choir%@Evensong%@Broadcasts%@Choral%@%@", 90}},  // no date, no year
    {kMorning, {"Radio Sun%@Morning Show%@Broadcasts%@Talk%@2011%@", 64}},
    {kUntagged, {"%@untagged.ogg%@%@%@%@", 70}},  // no tags: the file name
    {kSummer, {"坂本 龍%@夏の歌%@夏%@J-Pop%@2003%@", 80}},
};
// Songs without an entry are expected to show an empty art field.
const std::map<QString, QString> kArtOf = {{kPrelude, "wbfittemp.jpg"}, {kSummer, "wbfittemp.png"}};

TEST_F(PlayerCommandsTest, NextAndPreviousMoveThroughTheQueue) {
  itunes("playpause");
  // Paused before stepping, so that the elapsed time nowPlaying reads is comparable with each
  // reply.
  mpd->command({"pause", "1"});
  const QStringList uris = mpd->databaseUris();
  const QString library = playlistId("Library");
  const auto expectAt = [&](qsizetype i, const QString& reply) {
    const Shown& s = kShown.at(uris[i]);
    EXPECT_EQ(mpd->state().songUri, uris[i]);
    EXPECT_EQ(reply, nowPlaying(s.fields, s.seconds, "Library", library, kArtOf.count(uris[i]) ? kArtOf.at(uris[i]) : ""));
  };
  // With six songs, next runs five times, from index 1 to index 5, then prev goes back to index 4.
  for (qsizetype i = 1; i < uris.size(); ++i) expectAt(i, itunes("next"));
  expectAt(uris.size() - 2, itunes("prev"));
}

TEST_F(PlayerCommandsTest, VolumeMovesInStepsOfTenAndMuteRestoresTheLevel) {
  itunes("playpause");
  mpd->command({"setvol", "50"});
  // Mute sets MPD to 0 while the reply keeps the remembered level. Volume up or down from a mute
  // works on that level: muted at 40, volup gives 50; muted at 50, voldown gives 40.
  const struct {
    const char* word;
    const char* reply;
    int volume;
  } steps[] = {
      {"volup", "Volume 60", 60},        {"voldown", "Volume 50", 50},  {"voldown", "Volume 40", 40},
      {"mute", "Volume 40, muted", 0},   {"mute", "Volume 40", 40},     {"mute", "Volume 40, muted", 0},
      {"volup", "Volume 50", 50},        {"mute", "Volume 50, muted", 0}, {"voldown", "Volume 40", 40},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(itunes(step.word), step.reply) << step.word;
    EXPECT_EQ(mpd->state().volume, step.volume) << step.word << " -> " << step.reply;
  }
  // The steps are clamped: 95 + 10 gives 100, and 5 − 10 gives 0.
  mpd->command({"setvol", "95"});
  EXPECT_EQ(itunes("volup"), "Volume 100");
  mpd->command({"setvol", "5"});
  EXPECT_EQ(itunes("voldown"), "Volume 0");
  EXPECT_EQ(mpd->state().volume, 0);
}

TEST_F(PlayerCommandsTest, AMuteUndoneByAnotherClientIsForgotten) {
  itunes("playpause");
  mpd->command({"setvol", "70"});
  itunes("mute");
  // Another client changes the level while muted; the next mute starts from 30 and the old 70 is
  // never restored.
  mpd->command({"setvol", "30"});
  EXPECT_EQ(itunes("mute"), "Volume 30, muted");
  EXPECT_EQ(itunes("mute"), "Volume 30");
}

TEST_F(PlayerCommandsTest, TheStateSaysWhetherItIsMutedAndTheLevelUnmutingRestores) {
  itunes("playpause");
  mpd->command({"setvol", "70"});
  const struct {
    const char* word;
    const char* state;
    int volume;
  } steps[] = {{"mute", "playing%@70%@false%@off%@true%@", 0},
               {"mute", "playing%@70%@false%@off%@false%@", 70},
               {"mute", "playing%@70%@false%@off%@true%@", 0},
               {"voldown", "playing%@60%@false%@off%@false%@", 60},
               {"mute", "playing%@60%@false%@off%@true%@", 0}};
  for (const auto& step : steps) {
    itunes(step.word);
    EXPECT_EQ(itunes("state"), step.state) << step.word;
    EXPECT_EQ(mpd->state().volume, step.volume) << step.word;
  }
  mpd->command({"setvol", "30"});
  // A level set by another client while muted ends the mute in the reported state.
  EXPECT_EQ(itunes("state"), "playing%@30%@false%@off%@false%@") << "another client's level ends the mute";
}

// The word and value passed to plcontrol, its expected reply, and MPD's three modes expected
// afterwards.
struct ModeCase {
  const char* word;
  const char* value;
  const char* reply;
  bool random, repeat, single;
};

class PlayModeTest : public PlayerCommandsTest, public ::testing::WithParamInterface<ModeCase> {};

// Each mode the command sets starts opposite to what it should become; the others
// start as expected and must stay so.
TEST_P(PlayModeTest, SetsMpdsModes) {
  const ModeCase& c = GetParam();
  // For shuffle, only random starts opposite to its expected value; for repeat, repeat and single
  // start opposite and random starts as expected. For "repeat all", random is 1 from the start,
  // repeat goes 0→1 and single goes 1→0.
  const bool shuffle = QString(c.word) == "shuffle";
  mpd->command({"random", QString::number(shuffle ? !c.random : c.random)});
  mpd->command({"repeat", QString::number(shuffle ? c.repeat : !c.repeat)});
  mpd->command({"single", QString::number(shuffle ? c.single : !c.single)});
  EXPECT_EQ(run("plcontrol", {c.word, c.value}), c.reply);
  const MpdState s = mpd->state();
  EXPECT_EQ(s.random, c.random);
  EXPECT_EQ(s.repeat, c.repeat);
  EXPECT_EQ(s.single, c.single);
}

// "ONE" checks that the repeat value is matched whatever its case.
INSTANTIATE_TEST_SUITE_P(Modes, PlayModeTest,
                         ::testing::Values(ModeCase{"shuffle", "true", "Shuffle on", true, false, false},
                                           ModeCase{"shuffle", "false", "Shuffle off", false, true, true},
                                           ModeCase{"repeat", "off", "Repeat off", false, false, false},
                                           ModeCase{"repeat", "all", "Repeat all", true, true, false},
                                           ModeCase{"repeat", "ONE", "Repeat one", false, true, true}));

TEST_F(PlayerCommandsTest, WrongModeValuesAreRefusedAndChangeNothing) {
  // The check after these calls holds only if none of the refused calls turned a mode on.
  EXPECT_EQ(run("plcontrol", {"shuffle", "maybe"}), "Shuffle takes true or false.");
  EXPECT_EQ(run("plcontrol", {"repeat", "twice"}), "Repeat takes off, all or one.");
  EXPECT_EQ(run("plcontrol", {"loop", "x"}), "Unknown command: loop");
  const MpdState s = mpd->state();
  EXPECT_FALSE(s.random || s.repeat || s.single);
}

TEST_F(PlayerCommandsTest, PlaylistsListTheLibraryThenTheStoredPlaylists) {
  makeMix();
  mpd->command({"playlistadd", "Alpha & <Omega>", kNocturne});
  const QString reply = itunes("listpl");
  // Library comes first. Alpha is listed before Mix although it was made after it, so the order is
  // not creation order. Each name is HTML-escaped after the id and its "\"\\>" marker.
  EXPECT_EQ(reply, playlistId("Library") + "\"\\>Library%@" + playlistId("Alpha & <Omega>") +
                       "\"\\>Alpha &amp; &lt;Omega&gt;%@" + playlistId("Mix ’n’ Match") + "\"\\>Mix ’n’ Match%@");
  EXPECT_EQ(itunes("listpl", "x", "x", "cdonly"), "") << "MPD plays no audio CDs";
  // Only the id part before the marker is checked, so no entry carries a CD marker in it.
  for (const QString& entry : reply.split("%@", Qt::SkipEmptyParts))
    EXPECT_FALSE(entry.section("\"\\>", 0, 0).contains("cd", Qt::CaseInsensitive)) << entry.toStdString();
}

TEST_F(PlayerCommandsTest, ShowPlaylistListsItsSongsThenItsName) {
  makeMix();
  const QString mix = playlistId("Mix ’n’ Match");
  // Songs in stored-playlist order, then the playlist's name with no trailing separator. The
  // untagged song shows an empty artist before " - ".
  EXPECT_EQ(itunes("showplaylist", mix), line(mix, kSummer, "坂本 龍 - 夏の歌") +
                                             line(mix, kMorning, "Radio Sun - Morning Show") +
                                             line(mix, kUntagged, " - untagged.ogg") + "Mix ’n’ Match");
  const QString lib = playlistId("Library");
  const std::map<QString, QString> shown = {{kPrelude, "Ensemble Ébène - Prélude à l’été"},
                                            {kNocturne, "Ensemble Ébène - Nocturne &amp; Fugue"},
                                            {kEvensong, "Opus Choir - Evensong"},
                                            {kMorning, "Radio Sun - Morning Show"},
                                            {kUntagged, " - untagged.ogg"},
                                            {kSummer, "坂本 龍 - 夏の歌"}};
  QString library;
  for (const QString& uri : mpd->databaseUris()) library += line(lib, uri, shown.at(uri));
  EXPECT_EQ(itunes("showplaylist", lib), library + "Library") << "every song, in MPD's database order";
  // An unknown id gets a message, which here does end in the separator.
  EXPECT_EQ(itunes("showplaylist", "999"), "There is no playlist with the id 999.%@");
}

TEST_F(PlayerCommandsTest, PlayPlaylistPutsItIntoTheQueueAndPlaysIt) {
  makeMix();
  const QString mix = playlistId("Mix ’n’ Match");
  itunes("playplaylist", mix);
  MpdState s = mpd->state();
  // The queue is replaced by the playlist's songs, and its first song is played.
  EXPECT_EQ(s.queue, (QStringList{kSummer, kMorning, kUntagged}));
  EXPECT_EQ(s.songUri, kSummer);
  EXPECT_EQ(s.state, "play");
  mpd->command({"pause", "1"});
  EXPECT_EQ(itunes("show"), nowPlaying("坂本 龍%@夏の歌%@夏%@J-Pop%@2003%@", 80, "Mix ’n’ Match", mix, "wbfittemp.png"));

  mpd->command({"add", kPrelude});
  // Once another client has changed the queue, the reply no longer names the playlist, leaving the
  // name and id empty, while the song and its art stay.
  EXPECT_EQ(itunes("show"), nowPlaying("坂本 龍%@夏の歌%@夏%@J-Pop%@2003%@", 80, "", "", "wbfittemp.png"))
      << "a queue changed by another client is no playlist of ours";
  EXPECT_EQ(itunes("playplaylist", "999"), "There is no playlist with the id 999.");
}

TEST_F(PlayerCommandsTest, PlaySongPlaysWithinThePlaylistOrElseWithinTheLibrary) {
  makeMix();
  const QString mix = playlistId("Mix ’n’ Match");
  // The queue becomes the playlist. The second playsong within the same playlist moves to another
  // song in that queue.
  itunes("playsong", mix, trackId(kMorning));
  MpdState s = mpd->state();
  EXPECT_EQ(s.queue, (QStringList{kSummer, kMorning, kUntagged}));
  EXPECT_EQ(s.songUri, kMorning);
  itunes("playsong", mix, trackId(kUntagged));
  EXPECT_EQ(mpd->state().songUri, kUntagged);

  // A song missing from the playlist is played within the whole library instead.
  itunes("playsong", mix, trackId(kNocturne));
  s = mpd->state();
  EXPECT_EQ(s.queue, mpd->databaseUris()) << "the playlist lacks the song";
  EXPECT_EQ(s.songUri, kNocturne);
  mpd->command({"pause", "1"});
  EXPECT_EQ(itunes("currentsongid"), trackId(kNocturne));

  // An unknown track id answers with a message and leaves the current song playing.
  EXPECT_EQ(itunes("playsong", mix, "424242"), "There is no track with the id 424242.");
  EXPECT_EQ(mpd->state().songUri, kNocturne);
}

TEST_F(PlayerCommandsTest, SearchWithoutResultsPlaylistPlaysWithinTheLibrary) {
  const QString lib = playlistId("Library");
  // Matching ignores case, including accented capitals: "ÉTÉ" finds the album "Été indien". "nopl"
  // makes no stored playlist, as the last check confirms.
  EXPECT_EQ(itunes("search", "ÉTÉ", "album", "nopl"),
            line(lib, kPrelude, "Ensemble Ébène - Prélude à l’été") +
                line(lib, kNocturne, "Ensemble Ébène - Nocturne &amp; Fugue"));
  // "+nocturne+" still finds Nocturne, while "++" on its own finds nothing.
  EXPECT_EQ(itunes("search", "+nocturne+", "name", "nopl"), line(lib, kNocturne, "Ensemble Ébène - Nocturne &amp; Fugue"));
  EXPECT_EQ(itunes("search", "龍", "artist", "nopl"), line(lib, kSummer, "坂本 龍 - 夏の歌"));
  EXPECT_EQ(itunes("search", "talk", "genre", "nopl"), line(lib, kMorning, "Radio Sun - Morning Show"));
  // The artist "Radio Sun" is not matched when the album field is asked for.
  EXPECT_EQ(itunes("search", "Radio", "album", "nopl"), kNoMatches) << "the field asked for only";
  EXPECT_EQ(itunes("search", "++", "name", "nopl"), kNoMatches);
  EXPECT_EQ(mpd->storedPlaylists(), QStringList());
}

TEST_F(PlayerCommandsTest, SearchBuildsTheResultsPlaylistInMpd) {
  // createpl saves the matches as the kResults stored playlist in MPD's order; the reply lists
  // them with that playlist's id and ends with the id.
  const QString reply = itunes("search", "broadcasts", "album", "createpl");
  EXPECT_EQ(mpd->storedPlaylists(), QStringList{kResults});
  EXPECT_EQ(mpd->storedPlaylist(kResults), (QStringList{kEvensong, kMorning}));
  const QString results = playlistId(kResults);
  EXPECT_EQ(reply, line(results, kEvensong, "Opus Choir - Evensong") + line(results, kMorning, "Radio Sun - Morning Show") +
                       results);

  itunes("search", "ensemble", "artist", "createpl");
  // A second search replaces the playlist's songs but keeps its id.
  EXPECT_EQ(mpd->storedPlaylist(kResults), (QStringList{kPrelude, kNocturne})) << "a new search replaces the results";
  EXPECT_EQ(playlistId(kResults), results) << "and keeps their id";
}

TEST_F(PlayerCommandsTest, ResultsPlaylistIsBuiltAndPlayedThroughQvresults) {
  // Before any results playlist exists, and while it is empty, playresults answers kNotPlaying and
  // leaves MPD as it was.
  EXPECT_EQ(run("qvresults", {"playresults", "x"}), kNotPlaying) << "no results yet: nothing changes";
  const QString id = run("qvresults", {"createplaylist", "x"});
  EXPECT_EQ(mpd->storedPlaylist(kResults), QStringList());
  EXPECT_EQ(run("qvresults", {"playresults", "x"}), kNotPlaying) << "empty results: nothing changes";

  // Each addtoplaylist appends in call order and answers empty; an unknown id answers with a
  // message and adds nothing.
  EXPECT_EQ(run("qvresults", {"addtoplaylist", trackId(kSummer)}), "");
  EXPECT_EQ(run("qvresults", {"addtoplaylist", trackId(kPrelude)}), "");
  EXPECT_EQ(run("qvresults", {"addtoplaylist", "77777"}), "There is no track with the id 77777.");
  EXPECT_EQ(mpd->storedPlaylist(kResults), (QStringList{kSummer, kPrelude}));
  EXPECT_EQ(playlistId(kResults), id);

  const QString reply = run("qvresults", {"playresults", "x"});
  const MpdState s = mpd->state();
  EXPECT_EQ(s.queue, (QStringList{kSummer, kPrelude}));
  EXPECT_EQ(s.songUri, kSummer);
  // The reply ends with the results playlist's name, its id and the PNG art, because Summer has a
  // cover file.
  EXPECT_TRUE(reply.endsWith("%@" + QString(kResults) + "%@" + id + "%@wbfittemp.png%@")) << reply.toStdString();

  run("qvresults", {"createplaylist", "x"});
  EXPECT_EQ(mpd->storedPlaylist(kResults), QStringList()) << "a new results playlist starts empty";
}

// The art is written into tempDir as wbfittemp.jpg for an embedded picture or wbfittemp.png for a
// cover file, and the other file is removed. A deleted picture is written again on the next show.
// A song without art removes both files and leaves the art field empty.
TEST_F(PlayerCommandsTest, ArtIsTheEmbeddedPictureElseTheFoldersCoverAndNeverStale) {
  itunes("playsong", playlistId("Library"), trackId(kPrelude));
  EXPECT_TRUE(itunes("show").endsWith("%@wbfittemp.jpg%@"));
  EXPECT_EQ(qvtest::readFile(tempDir() + "/wbfittemp.jpg"), embeddedJpeg());
  EXPECT_FALSE(QFile::exists(tempDir() + "/wbfittemp.png"));

  itunes("playsong", playlistId("Library"), trackId(kSummer));
  EXPECT_TRUE(itunes("show").endsWith("%@wbfittemp.png%@"));
  EXPECT_EQ(qvtest::readFile(tempDir() + "/wbfittemp.png"), coverPng());
  EXPECT_FALSE(QFile::exists(tempDir() + "/wbfittemp.jpg"));

  QFile::remove(tempDir() + "/wbfittemp.png");
  EXPECT_TRUE(itunes("show").endsWith("%@wbfittemp.png%@"));
  EXPECT_EQ(qvtest::readFile(tempDir() + "/wbfittemp.png"), coverPng()) << "a removed picture is written again";

  itunes("playsong", playlistId("Library"), trackId(kMorning));
  EXPECT_TRUE(itunes("show").endsWith("%@Library%@" + playlistId("Library") + "%@%@"));
  EXPECT_FALSE(QFile::exists(tempDir() + "/wbfittemp.png"));
  EXPECT_FALSE(QFile::exists(tempDir() + "/wbfittemp.jpg"));
}

TEST_F(PlayerCommandsTest, UnknownWordsAndNamesAreAnsweredPlainly) {
  // Both scripts answer an unknown word with the same plain message.
  EXPECT_EQ(itunes("dance"), "Unknown command: dance");
  EXPECT_EQ(run("qvresults", {"dance", "x"}), "Unknown command: dance");
}

}  // namespace
}  // namespace mpdtest
