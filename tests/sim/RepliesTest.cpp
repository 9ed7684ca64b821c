// Every command word of the three scripts, answered on a small library.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "PlayerSandbox.h"

namespace qvtest {
namespace {

// One invocation: the script name and its arguments, as the process would receive them.
struct Call {
  QString script;
  QStringList args;
};

// Fills the four arguments the itunes script takes: a word, two values and a mode, with x for
// unused values.
Call it(const QString& word, const QString& a1 = "x", const QString& a2 = "x", const QString& mode = "itunes") {
  return {"itunes", {word, a1, a2, mode}};
}
// qvresults takes a word and one value; plcontrol takes a word and a setting.
Call qv(const QString& word, const QString& arg = "x") { return {"qvresults", {word, arg}}; }
Call pl(const QString& word, const QString& arg) { return {"plcontrol", {word, arg}}; }

// The first six now-playing fields of the small library's tracks at 0:00.
const QString kMorning = "Zoë & the Owls%@Morning Light%@First Album%@Indie%@2001%@0:00 / 3:20%@";
// The name uses a typographic apostrophe, which SearchPlainApostropheFindsTypographic reaches with
// a plain one.
const QString kDontLook = "Zoë & the Owls%@Don’t Look Back%@First Album%@Indie%@2001%@0:00 / 3:05%@";
// Café <Live> stays raw here, since now playing is not HTML-escaped, unlike the listing lines.
const QString kCafe = "Beyoncé Tribute Band%@Café <Live>%@Live at Café Noir%@R&B%@2010%@0:00 / 1:01%@";
// 東京 has no album, genre or year, so those fields are empty between separators.
const QString kTokyo = "夜の街%@東京%@%@%@%@0:00 / 4:00%@";
// This track has no artist, so the reply opens with the separator.
const QString kNoArtist = "%@No Artist Here%@Odds%@Misc%@1999%@0:00 / 3:00%@";
// The art field names the file in the temp folder; a track without an album leaves it empty.
const QString kArt = "wbfittemp.png%@";

// %1 takes the playlist id through arg. Names are HTML-escaped in listings, so < and & come out as
// &lt; and &amp;.
const QString kCafeLine = "<a href=\"/playsong.qv?plid=%1&tid=105\">Beyoncé Tribute Band - Café &lt;Live&gt;</a>%@";
const QString kMorningLine = "<a href=\"/playsong.qv?plid=%1&tid=101\">Zoë &amp; the Owls - Morning Light</a>%@";
const QString kDontLookLine = "<a href=\"/playsong.qv?plid=%1&tid=103\">Zoë &amp; the Owls - Don’t Look Back</a>%@";

// The six CD tracks, with ids audiocd-1 to audiocd-6, each as one listing line.
QString cdLines() {
  const char* names[] = {"Dust on the Rafters", "A Lantern for Maud", "Paper Boats", "The Long Stair",
                         "Whistling Kettle Waltz", "Goodnight, Small Window"};
  QString out;
  for (int i = 0; i < 6; ++i)
    out += QString("<a href=\"/playsong.qv?plid=audiocd&tid=audiocd-%1\">The Lamplight Ensemble - %2</a>%@")
               .arg(i + 1)
               .arg(names[i]);
  return out;
}

// The setup calls run in order on the same fresh sandbox before call, and the reply must equal
// expected exactly.
struct ReplyCase {
  const char* name;
  std::vector<Call> setup;
  Call call;
  QString expected;
};

// gtest uses a PrintTo found for the parameter type, so a failing case shows its name rather than
// its bytes.
void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }

class ReplyTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyTest, AnswersExactly) {
  const ReplyCase& c = GetParam();
  // Each case gets a new sandbox, so it starts stopped, at volume 50.
  PlayerSandbox player(simFixture("small_library.xml"));
  for (const Call& step : c.setup) player.run(step.script, step.args);
  // Only the final call's reply is checked; the setup replies are dropped.
  EXPECT_EQ(player.run(c.call.script, c.call.args).toStdString(), c.expected.toStdString());
}

// Worked numbers: volume starts at 50 and moves by 10, so five steps reach 100 or 0 and a sixth
// stays there. setvolume 130 keeps to 100, so voldown gives 90; setvolume 34 keeps to 30, so volup
// gives 40. Muting keeps the level, 60 after volup, and a step while muted starts from it, going
// from 60 down to 50, unmuted. The results playlist takes id 81 and keeps it when created again.
// listpl writes each id, then "\>, then the escaped name and %@.
const ReplyCase kReplyCases[] = {
    // Now playing, and the message while stopped.
    {"ShowWhileStopped", {}, it("show"), kNotPlaying},
    {"NextWhileStopped", {}, it("next"), kNotPlaying},
    {"PrevWhileStopped", {}, it("prev"), kNotPlaying},
    {"PlayPauseStartsTheLibrary", {}, it("playpause"), kMorning + "Library%@50%@" + kArt},
    {"StartPlayStartsTheLibrary", {}, {"itunes", {"startplay", "hideQV", "x", "itunes"}},
     kMorning + "Library%@50%@" + kArt},
    {"ShowWhilePaused", {it("playpause"), it("playpause")}, it("show"), kMorning + "Library%@50%@" + kArt},
    {"ShowWhilePlaying", {it("playplaylist", "60")}, it("show", "x", "x", "usedb"),
     kCafe + "Mix \"Two\"%@60%@" + kArt},
    {"PlayPlaylist", {}, it("playplaylist", "80"), kMorning + "Short%@80%@" + kArt},
    {"PlayEmptyPlaylist", {}, it("playplaylist", "70"), kNotPlaying},
    {"PlayUnknownPlaylist", {}, it("playplaylist", "999"), "There is no playlist with the id 999."},
    {"Next", {it("playplaylist", "80")}, it("next"), kDontLook + "Short%@80%@" + kArt},
    {"TrackWithoutAlbumHasNoArt", {}, it("playsong", "50", "107"), kTokyo + "Library%@50%@%@"},
    {"TrackWithoutArtistOrLength", {}, it("playsong", "50", "109"), kNoArtist + "Library%@50%@" + kArt},
    {"PlaySongThenShow", {it("playsong", "60", "101")}, it("show"), kMorning + "Mix \"Two\"%@60%@" + kArt},
    {"PlaySongOutsideItsPlaylistPlaysInLibrary", {it("playsong", "60", "103")}, it("show"),
     kDontLook + "Library%@50%@" + kArt},
    {"PlaySongUnknownTrack", {}, it("playsong", "50", "4242"), "There is no track with the id 4242."},
    // Listings and playlist entries.
    {"ShowPlaylist", {}, it("showplaylist", "60"), kCafeLine.arg(60) + kMorningLine.arg(60) + "Mix \"Two\""},
    {"ShowEmptyPlaylist", {}, it("showplaylist", "70"), "Empty"},
    {"ShowUnknownPlaylist", {}, it("showplaylist", "999"), "There is no playlist with the id 999.%@"},
    {"ListPlaylists", {}, it("listpl"),
     "50\"\\>Library%@60\"\\>Mix &quot;Two&quot;%@70\"\\>Empty%@80\"\\>Short%@audiocd\"\\>Audio CD%@"},
    {"ListOnlyTheCd", {}, it("listpl", "x", "x", "cdonly"), "audiocd\"\\>Audio CD%@"},
    {"ListPlaylistsWithResults", {qv("createplaylist")}, it("listpl"),
     "50\"\\>Library%@60\"\\>Mix &quot;Two&quot;%@70\"\\>Empty%@80\"\\>Short%@"
     "81\"\\>Quaverly Search Results%@audiocd\"\\>Audio CD%@"},
    {"CurrentSongIdWhileStopped", {}, it("currentsongid"), ""},
    {"CurrentSongId", {it("playsong", "50", "105")}, it("currentsongid"), "105"},
    // Search: letter case, accents, apostrophes, "+" as a blank, fields.
    {"SearchWithoutAccents", {}, it("search", "beyonce", "artist", "createpl"), kCafeLine.arg(81) + "81"},
    {"SearchCapitalsWithAccent", {}, it("search", "CAFÉ", "name", "nopl"), kCafeLine.arg(50)},
    {"SearchPlainApostropheFindsTypographic", {}, it("search", "don't+look", "name", "nopl"),
     kDontLookLine.arg(50)},
    {"SearchEmptyFieldMeansName", {}, it("search", "morning", "", "nopl"), kMorningLine.arg(50)},
    {"SearchAlbum", {}, it("search", "first", "album", "nopl"), kMorningLine.arg(50) + kDontLookLine.arg(50)},
    {"SearchGenre", {}, it("search", "r&b", "genre", "nopl"), kCafeLine.arg(50)},
    {"SearchCjk", {}, it("search", "東京", "name", "nopl"),
     "<a href=\"/playsong.qv?plid=50&tid=107\">夜の街 - 東京</a>%@"},
    {"SearchNoMatch", {}, it("search", "zzz", "name", "createpl"), kNoMatches},
    {"SearchResultsPlay", {it("search", "owls", "artist", "createpl")}, qv("playresults"),
     kMorning + "Quaverly Search Results%@81%@" + kArt},
    // The search-results playlist.
    {"CreatePlaylist", {}, qv("createplaylist"), "81"},
    {"CreatePlaylistKeepsItsId", {qv("createplaylist")}, qv("createplaylist"), "81"},
    {"AddToPlaylist", {qv("createplaylist")}, qv("addtoplaylist", "103"), ""},
    {"AddUnknownTrack", {qv("createplaylist")}, qv("addtoplaylist", "4242"), "There is no track with the id 4242."},
    {"PlayResults", {qv("createplaylist"), qv("addtoplaylist", "103"), qv("addtoplaylist", "105")},
     qv("playresults"), kDontLook + "Quaverly Search Results%@81%@" + kArt},
    {"ShowResults", {qv("createplaylist"), qv("addtoplaylist", "105"), qv("addtoplaylist", "101")},
     it("showplaylist", "81"), kCafeLine.arg(81) + kMorningLine.arg(81) + "Quaverly Search Results"},
    {"PlayResultsWithoutResults", {}, qv("playresults"), kNotPlaying},
    {"PlayResultsEmptied", {qv("createplaylist")}, qv("playresults"), kNotPlaying},
    {"EmptyingResultsKeepsTheTrackPlaying",
     {qv("createplaylist"), qv("addtoplaylist", "103"), qv("playresults"), qv("createplaylist")},
     it("show"), kDontLook + "Library%@50%@" + kArt},
    // Volume, mute, shuffle, repeat.
    {"VolumeUp", {}, it("volup"), "Volume 60"},
    {"VolumeDown", {}, it("voldown"), "Volume 40"},
    {"VolumeStopsAt100", {it("volup"), it("volup"), it("volup"), it("volup"), it("volup")}, it("volup"),
     "Volume 100"},
    {"VolumeStopsAt0", {it("voldown"), it("voldown"), it("voldown"), it("voldown"), it("voldown")},
     it("voldown"), "Volume 0"},
    {"Mute", {}, it("mute"), "Volume 50, muted"},
    {"MuteAgainUnmutes", {it("mute")}, it("mute"), "Volume 50"},
    {"ShuffleOn", {}, pl("shuffle", "true"), "Shuffle on"},
    {"ShuffleOff", {pl("shuffle", "true")}, pl("shuffle", "false"), "Shuffle off"},
    {"ShuffleBadValue", {}, pl("shuffle", "maybe"), "Shuffle takes true or false."},
    {"RepeatAll", {}, pl("repeat", "all"), "Repeat all"},
    {"RepeatOne", {}, pl("repeat", "one"), "Repeat one"},
    {"RepeatOff", {pl("repeat", "all")}, pl("repeat", "off"), "Repeat off"},
    {"RepeatBadValue", {}, pl("repeat", "twice"), "Repeat takes off, all or one."},
    // The audio CD.
    {"PlayCd", {}, it("playplaylist", "audiocd"),
     "The Lamplight Ensemble%@Dust on the Rafters%@Songs from the Attic%@Folk%@1998%@0:00 / 3:21%@"
     "Audio CD%@audiocd%@" + kArt},
    {"ShowCd", {}, it("showplaylist", "audiocd"), cdLines() + "Audio CD"},
    {"PlayCdSong", {it("playsong", "audiocd", "audiocd-3")}, it("currentsongid"), "audiocd-3"},
    // The optional words.
    {"StateWhileStopped", {}, it("state"), "stopped%@50%@false%@off%@false%@"},
    {"StateWhilePlaying", {it("playpause"), pl("shuffle", "true"), pl("repeat", "all"), it("mute")}, it("state"),
     "playing%@50%@true%@all%@true%@"},
    {"StateWhilePaused", {it("playpause"), it("playpause")}, it("state"), "paused%@50%@false%@off%@false%@"},
    {"StateMutedGivesTheLevelUnmutingRestores", {it("volup"), it("mute")}, it("state"),
     "stopped%@60%@false%@off%@true%@"},
    {"AStepWhileMutedUnmutesFromTheLevelBefore", {it("volup"), it("mute"), it("voldown")}, it("state"),
     "stopped%@50%@false%@off%@false%@"},
    {"StateUnmuted", {it("mute"), it("mute")}, it("state"), "stopped%@50%@false%@off%@false%@"},
    {"SetVolume", {it("setvolume", "30")}, it("state"), "stopped%@30%@false%@off%@false%@"},
    {"SetVolumeKeepsToTheScale", {it("setvolume", "130")}, it("voldown"), "Volume 90"},
    {"SetVolumeKeepsToTheSteps", {it("setvolume", "34")}, it("volup"), "Volume 40"},
    {"SetVolumeRoundsToTheNearestStep", {}, it("setvolume", "-3"), "Volume 0"},
    {"SetVolumeNotANumber", {}, it("setvolume", "loud"), "Volume takes a number from 0 to 100."},
    {"LibraryFile", {}, it("libraryfile"), simFixture("small_library.xml")},
    // Words the player does not know.
    {"UnknownWord", {}, it("rewind"), "Unknown command: rewind"},
    {"CommandWordsIgnoreCase", {}, it("VOLUP"), "Volume 60"},
};

// Each generated test is named by its case, as in SimPlayer/ReplyTest.AnswersExactly/VolumeUp.
// Case names must therefore be unique and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(SimPlayer, ReplyTest, ::testing::ValuesIn(kReplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimPlayerNames, AnswersOnlyToItsThreeNames) {
  PlayerSandbox player(simFixture("small_library.xml"));
  // runProgram runs players/builtin/<script>, so this path reaches qv-player in the build folder.
  // Under that name the player refuses and names the three names it answers to.
  const QString direct = player.runProgram("../../qv-player", {"show", "x", "x", "itunes"});
  EXPECT_EQ(direct.toStdString(), "Call this player as itunes, qvresults or plcontrol, not qv-player.");
}

TEST(SimPlayerDemo, ListsTheDemoLibrary) {
  // The demo library from the resources folder; its playlists are listed after the library and
  // before the audio CD.
  PlayerSandbox player(QStringLiteral(QV_SOURCE_DIR) + "/resources/demo/iTunes Music Library.xml");
  EXPECT_EQ(player.itunes("listpl").toStdString(),
            "2001\"\\>Library%@2054\"\\>Evening Quiet%@2061\"\\>Road Trip ’98%@"
            "2068\"\\>Kitchen Dance Party%@2075\"\\>Jazz &amp; Coffee%@"
            "2082\"\\>The &quot;Best&quot; of Everything%@2089\"\\>Empty Crate%@"
            "2096\"\\>Odds &amp; Ends%@audiocd\"\\>Audio CD%@");
  // Each search line ends in one %@, so the count is the number of matches: 8.
  EXPECT_EQ(player.run("itunes", {"search", "renee", "artist", "nopl"}).count("%@"), 8);
}

}  // namespace
}  // namespace qvtest
