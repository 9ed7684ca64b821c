// The player's replies read back into values: times, the optional state, playlist
// entries, listings and HTML escapes.
#include <gtest/gtest.h>

#include "api/PlayerReplies.h"
#include "server/QtPrinters.h"

namespace api {
namespace {

// One row of the time table: a test name, the reply text, and the seconds expected on each side of
// the slash. Here nullopt means that side did not read as a time.
struct TimeCase {
  const char* name;
  const char* text;
  std::optional<int> elapsed, duration;
};

class PlayTimeTest : public ::testing::TestWithParam<TimeCase> {};

// Elapsed and duration are checked separately, because one side can fail to read while the other
// still does, as the NotATime row shows.
TEST_P(PlayTimeTest, ReadsBothParts) {
  const PlayTime time = parsePlayTime(QString::fromLatin1(GetParam().text));
  EXPECT_EQ(time.elapsed, GetParam().elapsed);
  EXPECT_EQ(time.duration, GetParam().duration);
}

// With two parts, minutes are not capped at 59: "62:05" gives 62*60+5 = 3725. Three parts read as
// hours, so "1:02:03" gives 3600+120+3 = 3723. A one-digit seconds field such as "1:7" does not
// read, while its "3:42" total still gives 222.
const TimeCase kTimes[] = {
    {"MinutesAndSeconds", "1:07 / 3:42", 67, 222},
    {"MinutesBeyondAnHour", "0:00 / 62:05", 0, 3725},
    {"HoursMinutesSeconds", "1:02:03 / 2:00:00", 3723, 7200},
    {"NoTotal", "0:05", 5, std::nullopt},
    {"Empty", "", std::nullopt, std::nullopt},
    {"NotATime", "live / 3:00", std::nullopt, 180},
    {"OneDigitSeconds", "1:7 / 3:42", std::nullopt, 222},
};

// The row's name becomes the test's suffix, so each name must be unique and usable as a test name.
INSTANTIATE_TEST_SUITE_P(Replies, PlayTimeTest, ::testing::ValuesIn(kTimes),
                         [](const auto& info) { return std::string(info.param.name); });

// The fields of a state reply each end in "%@": transport, volume, shuffle, repeat and an optional
// muted flag. With four fields, muted stays nullopt.
TEST(StateReply, FourOrFiveFields) {
  const auto four = parseStateReply("paused%@30%@true%@one%@");
  ASSERT_TRUE(four);
  EXPECT_EQ(four->transport, "paused");
  EXPECT_EQ(four->volume, 30);
  EXPECT_TRUE(four->shuffle);
  EXPECT_EQ(four->repeat, "one");
  EXPECT_EQ(four->muted, std::nullopt);
  const auto five = parseStateReply("playing%@100%@false%@off%@true%@");
  ASSERT_TRUE(five);
  EXPECT_EQ(five->muted, std::optional<bool>(true));
  // Fields past the fifth are not known yet: read as absent.
  EXPECT_EQ(parseStateReply("stopped%@0%@false%@all%@false%@later%@")->muted, std::optional<bool>(false));
}

// Each reply here fails for one reason. The reasons are: too few fields, a volume that is not a
// number or is above 100, an unknown transport word, a shuffle that is not true or false, and an
// unknown repeat word.
TEST(StateReply, AnythingElseIsNoState) {
  for (const char* reply : {"", "Unknown command: state", "playing%@50%@false%@", "playing%@loud%@false%@off%@",
                            "playing%@101%@false%@off%@", "dancing%@50%@false%@off%@", "playing%@50%@yes%@off%@",
                            "playing%@50%@false%@twice%@"})
    EXPECT_FALSE(parseStateReply(reply)) << reply;
}

// Entries are separated by "%@", and within an entry the id and the name are split by a quote, a
// backslash and a greater-than sign. The id is percent-decoded, so "a%20b%26c" gives "a b&c". The
// name is HTML-unescaped, including a hexadecimal reference beyond the basic plane. The trailing
// empty field gives no entry.
TEST(PlaylistEntries, DecodeIdsAndUnescapeNames) {
  const QList<PlaylistEntry> entries =
      parsePlaylistEntries("1\"\\>Library%@a%20b%26c\"\\>Road &amp; Rain &quot;\\&quot; &#x1D11E; &#39;s%@%@");
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0].id, "1");
  EXPECT_EQ(entries[0].name, "Library");
  EXPECT_EQ(entries[1].id, "a b&c");
  EXPECT_EQ(entries[1].name, QString::fromUtf8("Road & Rain \"\\\" 𝄞 's"));
}

// Each anchor's query gives the playlist and track ids, percent-decoded, so "30%264" gives "30&4".
// Its text is split at the first " - ": "Ana" is the artist and the rest the title. With no dash,
// the artist is empty.
TEST(Listing, SplitsAtTheFirstDash) {
  const auto listing = parseListing(
      "<a href=\"/playsong.qv?plid=7&tid=30%264\">Ana - Lua - Rainy &lt;Day&gt;</a>%@"
      "<a href=\"/playsong.qv?plid=cd%201&tid=9\">No dash</a>%@Road &amp; Rain");
  ASSERT_TRUE(listing);
  ASSERT_EQ(listing->tracks.size(), 2);
  EXPECT_EQ(listing->tracks[0].playlistId, "7");
  EXPECT_EQ(listing->tracks[0].trackId, "30&4");
  EXPECT_EQ(listing->tracks[0].artist, "Ana");
  EXPECT_EQ(listing->tracks[0].title, "Lua - Rainy <Day>");
  EXPECT_EQ(listing->tracks[1].playlistId, "cd 1");
  EXPECT_EQ(listing->tracks[1].artist, "");
  EXPECT_EQ(listing->tracks[1].title, "No dash");
  // The last field is the player's own text, not escaped.
  EXPECT_EQ(listing->last, "Road &amp; Rain");
}

// A reply with no anchor, including the empty reply, gives no listing.
TEST(Listing, AMessageIsNoListing) {
  EXPECT_FALSE(parseListing("No tracks matched the search query."));
  EXPECT_FALSE(parseListing(""));
}

// Only one level is unescaped: "&amp;lt;" becomes "&lt;". Names outside the known set, such as
// "&nbsp;", stay as written. So do numeric references to 0 or above the last code point 1114111, a
// bare "&" and a lone ";".
TEST(HtmlUnescape, KnownReferencesOnly) {
  EXPECT_EQ(htmlUnescape("&amp;lt; &#65;&#x42; &nbsp; &#0; &#1114112; & ;"), "&lt; AB &nbsp; &#0; &#1114112; & ;");
}

}  // namespace
}  // namespace api
