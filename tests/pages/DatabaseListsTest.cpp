// The database pages' rows as result items, every value escaped where it enters.
#include "pages/DatabaseLists.h"

#include <gtest/gtest.h>

#include "PageTestText.h"

namespace {

using namespace pages;

// Used as the plain row. The expectations show how its fields are used: the id goes into tid=201,
// the link text is "artist - name", and the album appears in brackets only on album searches.
const db::TrackRow kHalo{"201", "Halo", QString::fromUtf8("Beyoncé"), "I Am"};
// Every field holds &, <, a quote or an apostrophe, so each expectation shows which escaping
// applies where. The id is percent-encoded inside the address (7&8 becomes 7%268), while shown
// text gets HTML entities (R&B becomes R&amp;B).
const db::TrackRow kOdd{"7&8", "Love <3", "R&B \"Kings\"", "It's <Live>"};

// An empty list gives an empty string with no trailing separator. Each item starts with the id,
// not a tag, so it is only the tail of a link. A & in the id becomes %26, and the name is
// entity-escaped, with ' becoming &#39;.
TEST(DatabaseListsTest, PlaylistItemsAreTheTailsOfTheirLinks) {
  EXPECT_EQ(playlistItems({}), "");
  EXPECT_EQ(playlistItems({{"1000", "Library"}, {"a&b", "Rock 'n' <Roll>"}}),
            "1000&startp=1\"\\>Library%@"
            "a%26b&startp=1\"\\>Rock &#39;n&#39; &lt;Roll&gt;%@");
}

struct PlaylistTrackCase {
  const char* name;
  QList<db::TrackRow> tracks;
  QString current;
  QString expected;
};

class PlaylistTrackItemsTest : public ::testing::TestWithParam<PlaylistTrackCase> {};

// The playlist id "20 00" comes out as 20%2000 in every link. The name "Mix & Match" closes the
// list unescaped. Each row ends in %@, and one more %@ comes before the name, so even an empty
// list gives "%@Mix & Match".
TEST_P(PlaylistTrackItemsTest, MarkTheCurrentTrackAndEndWithTheName) {
  const PlaylistTrackCase& c = GetParam();
  EXPECT_EQ(playlistTrackItems({"Mix & Match", c.tracks}, "20 00", c.current), c.expected);
}

// The current id is compared without regard to case, but the link keeps the row's own id (4C2F
// marks tid=4c2f). An empty current id marks no row.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaylistTrackItemsTest,
    ::testing::Values(
        PlaylistTrackCase{"Empty", {}, "201", "%@Mix & Match"},
        PlaylistTrackCase{"CurrentMarked",
                          {kHalo, kOdd},
                          "201",
                          QString::fromUtf8("<a class=\"hilite\" href=\"/playsong.qv?plid=20%2000&tid=201\">Beyoncé - Halo</a>%@"
                                            "<a href=\"/playsong.qv?plid=20%2000&tid=7%268\">R&amp;B &quot;Kings&quot; - "
                                            "Love &lt;3</a>%@%@Mix & Match")},
        PlaylistTrackCase{"CurrentComparedIgnoringCase",
                          {{"4c2f", "T", "A", ""}},
                          "4C2F",
                          "<a class=\"hilite\" href=\"/playsong.qv?plid=20%2000&tid=4c2f\">A - T</a>%@%@Mix & Match"},
        PlaylistTrackCase{"NoneCurrent",
                          {kHalo},
                          "",
                          QString::fromUtf8("<a href=\"/playsong.qv?plid=20%2000&tid=201\">Beyoncé - Halo</a>%@%@Mix & Match")}),
    [](const auto& info) { return std::string(info.param.name); });

// The library id "10 00" ends the list as it is, but appears as 10%2000 inside the links. The
// album text is entity-escaped like the rest of the label.
TEST(DatabaseListsTest, SearchItemsShowTheAlbumOnlyForAnAlbumSearch) {
  db::SearchPage page;
  page.libraryId = "10 00";
  page.shown = {kHalo, kOdd};
  const QString halo = "<a href=\"/playsong.qv?plid=10%2000&tid=201\">" + QString::fromUtf8("Beyoncé - Halo");
  const QString odd = "<a href=\"/playsong.qv?plid=10%2000&tid=7%268\">R&amp;B &quot;Kings&quot; - Love &lt;3";
  EXPECT_EQ(searchItems(page), halo + "</a>%@" + odd + "</a>%@%@10 00");
  page.withAlbum = true;
  EXPECT_EQ(searchItems(page), halo + " [I Am]</a>%@" + odd + " [It&#39;s &lt;Live&gt;]</a>%@%@10 00");
  page.shown.clear();
  // An empty shown list gives kNoTracksMatched whatever TrackCount says.
  page.TrackCount = 5;  // matches that this page does not show are no rows of it
  EXPECT_EQ(searchItems(page), kNoTracksMatched);
}

TEST(DatabaseListsTest, GenreItemsLinkToTheirArtists) {
  EXPECT_EQ(genreItems({}), "");
  // Here the id is also the label, so each genre appears twice: percent-encoded in gid (R&B as
  // R%26B, a blank as %20) and entity-escaped as text. An empty genre still yields a row. Unlike
  // the track lists, nothing follows the last %@.
  EXPECT_EQ(genreItems({"R&B", "Hip Hop", ""}),
            "<a href=\"/browsegenre.qv?gid=R%26B&startp=1\">R&amp;B</a>%@"
            "<a href=\"/browsegenre.qv?gid=Hip%20Hop&startp=1\">Hip Hop</a>%@"
            "<a href=\"/browsegenre.qv?gid=&startp=1\"></a>%@");
}

struct ArtistCase {
  const char* name;
  QList<db::ArtistRow> artists;
  bool byGenre;
  QString expected;
};

class ArtistItemsTest : public ::testing::TestWithParam<ArtistCase> {};

TEST_P(ArtistItemsTest, LinkToTheirTracks) {
  const ArtistCase& c = GetParam();
  EXPECT_EQ(artistItems(c.artists, c.byGenre), c.expected);
}

// byGenre goes into every link as the literal bygenre=true or bygenre=false. A list with rows ends
// in %@%@ with no name after it, and an empty list gives kNoTracksMatched instead of an empty
// string.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArtistItemsTest,
    ::testing::Values(
        ArtistCase{"ByGenre", {{"3", "Alpha"}, {"4", "A&B"}}, true,
                   "<a href=\"/browseartist.qv?bygenre=true&aid=3&startp=1\">Alpha</a>%@"
                   "<a href=\"/browseartist.qv?bygenre=true&aid=4&startp=1\">A&amp;B</a>%@%@"},
        ArtistCase{"AllArtists", {{"3", "Alpha"}}, false,
                   "<a href=\"/browseartist.qv?bygenre=false&aid=3&startp=1\">Alpha</a>%@%@"},
        ArtistCase{"None", {}, true, kNoTracksMatched}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DatabaseListsTest, ArtistTrackItemsPlayInTheLibraryPlaylist) {
  // The library id serves both as plid in each link and as the text after the closing %@%@. An
  // empty track list gives kNoTracksMatched.
  EXPECT_EQ(artistTrackItems({"1000", {kHalo}}),
            QString::fromUtf8("<a href=\"/playsong.qv?plid=1000&tid=201\">Beyoncé - Halo</a>%@%@1000"));
  EXPECT_EQ(artistTrackItems({"1000", {}}), kNoTracksMatched);
}

}  // namespace
