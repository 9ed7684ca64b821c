// The query operations: bound values, the folded lower(), paging, and the typed rows.
#include "DbTestSupport.h"
#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"
#include "db/DatabaseOperations.h"
#include "db/Queries.h"
#include "db/SQLiteQueryResultHandler.h"
#include "db/SearchFold.h"

namespace dbtest {
namespace {

// Collects each row's name in the order the query returned the rows, so a test can compare a whole
// ordered list in one expectation.
QStringList artistNames(const QList<db::ArtistRow>& rows) {
  QStringList names;
  for (const db::ArtistRow& row : rows) names << row.name;
  return names;
}

// Collects each row's id in the order the query returned the rows, which is the order the sorting
// and paging tests check.
QStringList trackIds(const QList<db::TrackRow>& rows) {
  QStringList ids;
  for (const db::TrackRow& row : rows) ids << row.id;
  return ids;
}

// The expected ids and names below come from the catalogue CatalogueTest loads: the thirty-seven
// "Love" tracks are 101 to 137, and the playlists are 1000, 2000 and 3000.
class QueriesTest : public CatalogueTest {
 protected:
  // The track ids of every match, in order.
  static QStringList searchIds(const QString& term, const QString& type) {
    // Passes empty paging and the flag off, then reads TrackArray; the tests below expect it to
    // hold every match in result order.
    return DBQuerySearchTrack(term, type, {}, false).TrackArray;
  }
};

// Folding lowercases capitals in every script, Greek included, and drops accents. It leaves
// ampersands, quotes and blanks as they are.
TEST(SearchFoldTest, IgnoresCaseOfEveryLetterAndAccents) {
  EXPECT_EQ(db::searchFold(QString::fromUtf8("CAFÉ")), "cafe");
  EXPECT_EQ(db::searchFold(QString::fromUtf8("Beyoncé")), "beyonce");
  EXPECT_EQ(db::searchFold(QString::fromUtf8("ÅNGSTRÖM Ολα")), QString::fromUtf8("angstrom ολα"));
  EXPECT_EQ(db::searchFold("R&B 'n' Roll"), "r&b 'n' roll");
}

TEST_F(QueriesTest, SearchIgnoresCaseAndAccents) {
  // Matching works in both directions: a plain lowercase term finds accented, capitalised texts,
  // and an accented capital term finds plain ones. 202 comes before 201 because both tracks share
  // one artist and are then sorted by name.
  EXPECT_EQ(searchIds("beyonce", "artist"), QStringList({"202", "201"}));
  EXPECT_EQ(searchIds(QString::fromUtf8("CAFÉ"), "artist"), QStringList({"203"}));
  EXPECT_EQ(searchIds("deja", "name"), QStringList({"202"}));
  EXPECT_EQ(searchIds("R&B", "genre"), QStringList({"202", "201"}));
}

TEST_F(QueriesTest, SearchRowsCarryTheirTextsAndTheLibraryPlaylist) {
  // The type "ALBUM" in capitals still sets withAlbum, so the type is compared ignoring case.
  // libraryId is the id of the playlist named Library.
  const db::SearchPage page = DBQuerySearchTrack("quiet", "ALBUM", {}, false);
  EXPECT_TRUE(page.withAlbum);
  EXPECT_EQ(page.libraryId, "1000");
  ASSERT_EQ(page.shown.size(), 1);
  EXPECT_EQ(page.shown[0].id, "205");
  EXPECT_EQ(page.shown[0].title, "Quiet");
  EXPECT_EQ(page.shown[0].artist, "Alpha");
  EXPECT_EQ(page.shown[0].album, "Quiet Times");
  EXPECT_FALSE(DBQuerySearchTrack("quiet", "name", {}, false).withAlbum);
}

TEST_F(QueriesTest, SearchTermsAreBoundNotPasted) {
  // An apostrophe or double quotes in a term match only that literal text. A term shaped like an
  // SQL condition matches nothing, and the empty activity log shows that the statement ran without
  // error.
  EXPECT_EQ(searchIds("it's", "name"), QStringList({"204"}));
  EXPECT_EQ(searchIds("\"live\"", "album"), QStringList({"204"}));
  const db::SearchPage none = DBQuerySearchTrack("' or ''='", "name", {}, false);
  EXPECT_TRUE(none.shown.isEmpty());
  EXPECT_EQ(none.TrackCount, 0);
  EXPECT_TRUE(activityLog().lines().isEmpty());
}

TEST_F(QueriesTest, PlusInATermSearchesForABlank) {
  // The plus sign turns into a blank, so the term becomes "love 3" and matches only the two-digit
  // titles that begin with 3.
  EXPECT_EQ(searchIds("love+3", "name").size(), 8);  // "Love 30" to "Love 37"
}

TEST_F(QueriesTest, IdsThatAreNotNumbersGiveNoRows) {
  // An id with text after the number gives an empty page and an empty name, and logs no error. It
  // never widens the match.
  const db::PlaylistPage playlist = DBQueryShowPlayList("2000 or 1=1", {});
  EXPECT_EQ(playlist.name, "");
  EXPECT_TRUE(playlist.tracks.isEmpty());
  EXPECT_TRUE(DBQueryBrowseArtist(artistId("Alpha") + "abc", std::nullopt, {}).tracks.isEmpty());
  EXPECT_TRUE(activityLog().lines().isEmpty());
}

TEST_F(QueriesTest, PlaylistPageHasItsNameAndTracksByArtistAndName) {
  // Tracks come sorted by artist and then by name, not in playlist order. A playlist with no
  // tracks still reports its name.
  const db::PlaylistPage mix = DBQueryShowPlayList("2000", {});
  EXPECT_EQ(mix.name, "Mix");
  EXPECT_EQ(trackIds(mix.tracks), QStringList({"204", "201", "203"}));
  const db::PlaylistPage empty = DBQueryShowPlayList("3000", {});
  EXPECT_EQ(empty.name, "Rock 'n' Roll");
  EXPECT_TRUE(empty.tracks.isEmpty());
}

TEST_F(QueriesTest, ByGenreArtistPageComparesTheGenreIgnoringCase) {
  // Folding the case makes "r&B" find the artist filed under "R&B". A genre the artist has no
  // tracks in gives an empty list, and with no genre (nullopt) the page still carries the library
  // id.
  EXPECT_EQ(artistNames(DBQueryBrowseGenre("r&B", {})), QStringList({QString::fromUtf8("Beyoncé")}));
  const QString beyonce = artistId(QString::fromUtf8("Beyoncé"));
  EXPECT_EQ(trackIds(DBQueryBrowseArtist(beyonce, QString("R&B"), {}).tracks), QStringList({"202", "201"}));
  EXPECT_TRUE(DBQueryBrowseArtist(beyonce, QString("Rock"), {}).tracks.isEmpty());
  EXPECT_EQ(DBQueryBrowseArtist(beyonce, std::nullopt, {}).libraryId, "1000");
}

TEST_F(QueriesTest, ZeroRowsPerPageWithPagingOnMeansNoPaging) {
  // Zero rows per page switches the limit off even with paging on, so all 37 rows are shown and
  // counted, and all 4 artists are listed.
  const db::SearchPage page = DBQuerySearchTrack("love", "name", {0, 1}, true);
  EXPECT_EQ(page.shown.size(), 37);
  EXPECT_EQ(page.TrackCount, 37);
  EXPECT_EQ(DBQueryArtistBrowser({0, 1}).size(), 4);
}

TEST_F(QueriesTest, PagedQueriesFetchOnePage) {
  // {2, 3} means two rows from the third row on (1-based), so the third and fourth artists in name
  // order. Paging the playlist with {1, 2} returns only its second track.
  const QList<db::ArtistRow> rows = DBQueryArtistBrowser({2, 3});
  EXPECT_EQ(artistNames(rows), QStringList({QString::fromUtf8("Café Tacvba"), "The Lovers"}));
  EXPECT_EQ(rows.value(1).id, artistId("The Lovers"));
  EXPECT_EQ(trackIds(DBQueryShowPlayList("2000", {1, 2}).tracks), QStringList({"201"}));
  EXPECT_EQ(artistNames(DBQueryArtistBrowser({2, 0})).size(), 4) << "a first row below 1 reads every row";
}

// Page 1 shows a page but records every match; later pages read their own rows only.
TEST_F(QueriesTest, SearchPagesShowTheirRowsAndPageOneRecordsEveryMatch) {
  // The first pass runs with the search index; the second drops both index tables and reopens, so
  // both query paths must give the same pages.
  for (const bool indexed : {true, false}) {
    SCOPED_TRACE(indexed ? "indexed" : "plain");
    if (!indexed) {
      ASSERT_TRUE(modMain.idb->exec("drop table TrackSearchIndex; drop table TrackSearch"));
      ASSERT_TRUE(DBOpen());
      ASSERT_FALSE(modMain.idb->hasSearchIndex());
    }
    // On page 1 with the flag on, ten rows are shown, but TrackCount and TrackArray cover all 37
    // matches.
    const db::SearchPage one = DBQuerySearchTrack("love", "name", {10, 1}, true);
    EXPECT_EQ(trackIds(one.shown).join(','), "101,102,103,104,105,106,107,108,109,110");
    EXPECT_EQ(one.TrackCount, 37);
    EXPECT_EQ(QStringList(one.TrackArray).size(), 37);
    // Page 3 starts at row 21, from (3 - 1) * 10 + 1. With the flag off, TrackCount counts only
    // this page's ten rows.
    const db::SearchPage three = DBQuerySearchTrack("love", "name", {10, 21}, false);
    EXPECT_EQ(trackIds(three.shown).join(','), "121,122,123,124,125,126,127,128,129,130");
    EXPECT_EQ(three.TrackCount, 10);
  }
}

TEST_F(QueriesTest, EmptyTablesGiveEmptyLists) {
  modMain.idb->exec("delete from Genres");
  modMain.idb->exec("delete from PlayLists");
  EXPECT_TRUE(DBQueryListGenres().isEmpty());
  EXPECT_TRUE(DBQueryListPlayLists().isEmpty());
}

TEST_F(QueriesTest, PlaylistsAndGenresInNameOrder) {
  QStringList playlists;
  for (const db::PlaylistRow& row : DBQueryListPlayLists()) playlists << row.id + " " + row.name;
  EXPECT_EQ(playlists, QStringList({"1000 Library", "2000 Mix", "3000 Rock 'n' Roll"}));
  // The names are in code-point order, with capitals before lowercase, so "r&b" comes last and is
  // kept apart from "R&B".
  EXPECT_EQ(DBQueryListGenres(), QStringList({"Jazz", "Lovecore", "R&B", "Rock", "r&b"}));
}

TEST_F(QueriesTest, RejectedStatementLogsTheConnectionsMessage) {
  int rows = 0;
  // When SQLite rejects a statement, the handler never runs and exactly one line is logged, ending
  // in the connection's own error text.
  modMain.idb->SQLExecuteWithHandler("select GenreName from Nowhere",
                                     std::make_shared<SQLiteQueryResultHandler>([&](const sqlite::Row&) { ++rows; }));
  EXPECT_EQ(rows, 0);
  ASSERT_EQ(activityLog().lines().size(), 1);
  EXPECT_TRUE(activityLog().lines()[0].endsWith("] Error: no such table: Nowhere"));
}

TEST_F(QueriesTest, WithoutAConnectionAQuerySaysSo) {
  // Without a connection, a query returns an empty list and logs one line saying so.
  modMain.idb.reset();
  EXPECT_TRUE(DBQueryListGenres().isEmpty());
  ASSERT_EQ(activityLog().lines().size(), 1);
  EXPECT_TRUE(activityLog().lines()[0].endsWith("] Error: no database connection"));
}

TEST_F(QueriesTest, TheHandlerHandsOnEveryRowInOrder) {
  QStringList seen;
  // The bound values fill the ? placeholders in order. The handler receives every row in the
  // statement's order.
  modMain.idb->SQLExecuteWithHandler(
      "select GenreName from Genres where GenreName <> ? order by GenreName",
      std::make_shared<SQLiteQueryResultHandler>([&](const sqlite::Row& row) { seen << row.text(0); }), {"Rock"});
  EXPECT_EQ(seen, QStringList({"Jazz", "Lovecore", "R&B", "r&b"}));
}

TEST_F(QueriesTest, LookupsWhereSeveralRowsMatchTakeTheLast) {
  ASSERT_TRUE(modMain.idb->exec("insert into PlayLists (Name, PlayListID) values ('Library', 4000)"));
  // Two playlists are named Library, and the lookup keeps the last row it read, 4000. lastValue
  // gives nullopt when no row matches.
  EXPECT_EQ(DBQuerySearchTrack("halo", "name", {}, false).libraryId, "4000");
  EXPECT_EQ(db::lastValue("select GenreName from Genres where GenreName = 'Nothing'"), std::nullopt);
}

}  // namespace
}  // namespace dbtest
