// The search index finds exactly what the plain search finds: the same rows, in the same
// order, on the same pages, for awkward terms and texts; and it is built (or left out
// whole) by the import and the playlist reload.
#include <QRandomGenerator>

#include "DbTestSupport.h"
#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"
#include "db/DatabaseOperations.h"
#include "db/Queries.h"
#include "db/QueryConnection.h"
#include "db/SearchIndex.h"
#include "pages/DatabaseLists.h"

namespace dbtest {
namespace {

// Texts with accents, CJK, quotes, LIKE's wildcards, plus signs, ampersands, letters
// whose folding changes their length, and one- and two-letter words.
const QStringList kPieces = {
    "Love", "LOVE", "lóve", "Café", "CAFE", "café", "Über", "uber", "ÜBER", "Señor", "Ñandú",
    "Smørrebrød", "光", "夜の街", "日本語", "東京", "Rock & Roll", "R&B", "Don't", "Don’t",
    "said \"hi\"", "100%", "50_50", "a_b", "a+b", "C++", "l'été", "Ærø", "straße", "STRASSE",
    "İstanbul", "ǅemal", "ﬁre", "x", "ab", "Ab", "back\\slash"};

// Names repeat within an artist now and then, so ties in the order show.
const QStringList kNames = {"Echo", "Love", "Café Night", "夜の街", "100% Pure", "Don’t Go"};
const QStringList kArtists = {"The Lovers", "the lovers", "Ñandú", "光", "A_B", "Zoë",
                              "Don't Panic", "R&B Kings", "50% Off", "ab"};
const QStringList kGenres = {"Rock", "R&B", "Café Jazz", "J-Pop 光", "Hip_Hop", "+plus"};

QString pick(QRandomGenerator& random, const QStringList& from) {
  return from.at(int(random.bounded(quint32(from.size()))));
}

QString words(QRandomGenerator& random, int most) {
  QStringList parts;
  for (int i = 0, n = 1 + int(random.bounded(quint32(most))); i < n; ++i) parts << pick(random, kPieces);
  return parts.join(' ');
}

// A field that is sometimes missing (no key) and sometimes an empty element.
QString sometimesEmpty(QRandomGenerator& random, const QString& text) {
  const quint32 roll = random.bounded(20u);
  if (roll == 0) return {};
  if (roll == 1) return QStringLiteral("");
  return text;
}

std::vector<Track> generatedTracks(int count) {
  QRandomGenerator random(15);
  std::vector<Track> tracks;
  for (int i = 0; i < count; ++i) {
    const QString name = random.bounded(4u) == 0 ? pick(random, kNames) : words(random, 3);
    tracks.push_back(track(1000 + i, name, sometimesEmpty(random, pick(random, kArtists)),
                           sometimesEmpty(random, words(random, 2)),
                           sometimesEmpty(random, pick(random, kGenres))));
  }
  return tracks;
}

// Every page text, track id and count that a search leaves behind.
struct SearchResult {
  QString reply;
  QStringList trackIds;
  int trackCount = 0;
  bool operator==(const SearchResult&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SearchResult& r) {
  return out << r.trackCount << " tracks: " << r.trackIds.join(',').toStdString() << "\n"
             << r.reply.toStdString();
}

// As the search route asks: page 1 collects every match; later pages fetch one page.
SearchResult search(const QString& term, const QString& type, int page) {
  const db::SearchPage found =
      DBQuerySearchTrack(term, type, {modMain.dbLimit, (page - 1) * modMain.dbLimit + 1}, page == 1);
  SearchResult result;
  result.reply = pages::searchItems(found);
  result.trackIds = found.TrackArray;
  result.trackCount = int(found.TrackCount);
  return result;
}

const QStringList kTypes = {"name", "artist", "album", "genre"};

const QStringList kTerms = {
    "love", "LOVE", "lo", "l", "café", "cafe", "CAFÉ", "über", "uber", "ñ", "señor", "ñandú", "光",
    "夜の街", "日本", "東京", "rock & roll", "r&b", "don't", "don’t", "'", "\"hi\"", "\"", "100%",
    "%", "_", "a_b", "50_50", "%a%", "a+b", "c++", "+", "+plus", "l'été", "ærø", "straße",
    "strasse", "istanbul", "ǆemal", "fi", "ﬁre", "x", "ab", "zzzq", " ", "e", "a b", "said \"hi",
    "love café", "\\", "back\\slash", "%%%", "___", "the lovers", "zoë", "zoe", "j-pop 光",
    "hip_hop", "o", "echo", "pure",
    // LIKE ends its pattern at a NUL character.
    QString("lóve") + QChar(0) + "zzz", QString(QChar(0)) + "love"};

class SearchIndexTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    writeLibrary(libraryXml(generatedTracks(3000), {playlist("Library", 1, {1000, 1001})}));
    runImport();
    ASSERT_TRUE(modMain.loadcomplete);
    modMain.blPageResults = true;
    modMain.dbLimit = 10;
  }

  // Drops the search index, as a database from before it was built has none, and opens
  // the query connection again.
  static void dropSearchIndex() {
    sqlite::Connection connection(db::databasePath(), false);
    ASSERT_TRUE(connection.exec("drop table TrackSearchIndex; drop table TrackSearch"));
    ASSERT_TRUE(DBOpen());
  }
};

TEST_F(SearchIndexTest, FindsExactlyTheRowsInTheOrderAndPagesOfThePlainSearch) {
  ASSERT_TRUE(modMain.idb->hasSearchIndex());
  std::map<QString, SearchResult> indexed;
  for (const QString& type : kTypes)
    for (const QString& term : kTerms)
      for (const int page : {1, 2}) indexed[type + "|" + term + "|" + QString::number(page)] = search(term, type, page);

  dropSearchIndex();
  ASSERT_FALSE(modMain.idb->hasSearchIndex());
  int found = 0;
  for (const QString& type : kTypes) {
    for (const QString& term : kTerms) {
      for (const int page : {1, 2}) {
        SCOPED_TRACE(("type " + type + ", term \"" + term + "\", page " + QString::number(page)).toStdString());
        const SearchResult scanned = search(term, type, page);
        EXPECT_EQ(indexed[type + "|" + term + "|" + QString::number(page)], scanned);
        if (page == 1 && scanned.trackCount > 0) ++found;
      }
    }
  }
  // Most terms find something, so the comparison is of real lists.
  EXPECT_GT(found, int(kTypes.size() * kTerms.size()) / 2);
}

TEST_F(SearchIndexTest, TiesKeepLibraryOrder) {
  // Two tracks by one artist with one name come in the order of the library.
  const SearchResult result = search("echo", "name", 1);
  const QStringList byArtistAndName =
      rows("select Artist || '|' || Name, TrackID from Tracks where Name like '%echo%' order by Artist, Name, rowid");
  QStringList ids;
  for (const QString& row : byArtistAndName) ids << row.section('|', 2);
  EXPECT_EQ(result.trackIds, ids);
  QStringList keys;
  for (const QString& row : byArtistAndName) keys << row.section('|', 0, 1);
  EXPECT_LT(QSet<QString>(keys.begin(), keys.end()).size(), keys.size()) << "the library has no ties";
}

TEST_F(SearchIndexTest, PlaylistReloadBuildsAMissingIndex) {
  const SearchResult before = search("café", "name", 1);
  dropSearchIndex();
  runReload();
  ASSERT_TRUE(modMain.loadcomplete);
  EXPECT_TRUE(modMain.idb->hasSearchIndex());
  EXPECT_EQ(search("café", "name", 1), before);
  EXPECT_TRUE(log().filter("Search index").isEmpty()) << log().join('\n').toStdString();
}

TEST_F(DbTest, SearchIndexThatCannotBeBuiltLeavesNoPartOfIt) {
  sqlite::Connection connection(folder() + "/no-tracks.sdb", true);
  ASSERT_TRUE(connection.exec("create table PlayLists (PlayListID integer, Name VarChar)"));
  EXPECT_EQ(db::buildSearchIndex(connection), QString("no such table: Tracks"));
  EXPECT_FALSE(db::searchIndexUsable(connection));
  sqlite::Statement tables(connection, "select name from sqlite_master order by name");
  QStringList names;
  while (tables.step()) names << tables.row().text(0);
  EXPECT_EQ(names, QStringList{"PlayLists"});
}

TEST_F(DbTest, SearchIndexIsRebuiltOverAnOldOne) {
  sqlite::Connection connection(folder() + "/tracks.sdb", true);
  ASSERT_TRUE(connection.exec(
      "create table Tracks (TrackID integer, Name VarChar, Artist VarChar, Album VarChar, Genre VarChar, "
      "Kind VarChar, Year VarChar, TotalTime VarChar);"
      "insert into Tracks values (2, 'Été', 'Zed', '', '', '', '', ''), (1, 'Eté', 'Abe', '', '', '', '', '')"));
  ASSERT_EQ(db::buildSearchIndex(connection), std::nullopt);
  ASSERT_TRUE(connection.exec("insert into Tracks values (3, 'Summer', 'Abe', '', '', '', '', '')"));
  ASSERT_EQ(db::buildSearchIndex(connection), std::nullopt);
  EXPECT_TRUE(db::searchIndexUsable(connection));
  sqlite::Statement ranked(connection, "select Rank, TrackID, FoldedName from TrackSearch order by Rank");
  QStringList lines;
  while (ranked.step()) lines << ranked.row().text(0) + " " + ranked.row().text(1) + " " + ranked.row().text(2);
  EXPECT_EQ(lines, QStringList({"1 1 ete", "2 3 summer", "3 2 ete"}));
}

}  // namespace
}  // namespace dbtest
