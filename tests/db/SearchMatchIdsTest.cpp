// Page 1 of an indexed search reads only its rows and the match count; the ids of every
// match are read later, in slices, for the search-results playlist.
#include "DbTestSupport.h"
#include "support/Settle.h"
#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"
#include "db/DoResultPL.h"
#include "db/QueryConnection.h"
#include "db/SearchIndex.h"
#include "db/SearchMatchIds.h"
#include "server/DatabaseRoutes.h"
#include "support/TestSupport.h"

namespace dbtest {
namespace {

// The default range 101..137 gives the 37 ids expected for "love". loveIds(130, 137) gives the
// eight ids "130" to "137".
QStringList loveIds(int first = 101, int last = 137) {
  QStringList ids;
  for (int id = first; id <= last; ++id) ids << QString::number(id);
  return ids;
}

class SearchMatchIdsTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    // Every test here assumes the catalogue carries a search index; the test stops at once if it
    // does not.
    ASSERT_TRUE(modMain.idb->hasSearchIndex());
  }
  static RequestContext searchPageOne(const QString& term, const QString& extra = {}) {
    // extra is appended to the query string as given, e.g. "&done=true". settle() waits for
    // routeSearch to finish before ctx is returned.
    RequestContext ctx = requestFor("/search.qv?search=" + term + "&type=name&startp=1" + extra);
    qvtest::settle(routeSearch(ctx));
    return ctx;
  }
  static QStringList readInSlices(const TrackIds& ids, qsizetype slice) {
    const std::unique_ptr<TrackIdCursor> cursor = ids.cursor();
    QStringList all;
    // Reads until the cursor gives an empty slice. Each slice must hold at most `slice` ids, so a
    // slice of 10 over 37 ids takes at least four reads.
    for (QStringList read = cursor->next(slice); !read.isEmpty(); read = cursor->next(slice)) {
      EXPECT_LE(read.size(), slice);
      all += read;
    }
    return all;
  }
  // True once ResultPL() tests false; polled by waitUntil below.
  static bool builderDone() { return !ResultPL(); }
};

TEST_F(SearchMatchIdsTest, PageOneCountsEveryMatchAndReadsTheirIdsLater) {
  const RequestContext ctx = searchPageOne("love");
  EXPECT_EQ(ctx.TrackCount, 37);
  EXPECT_EQ(ctx.TrackArray.size(), 37);
  EXPECT_TRUE(ctx.blDoPlayList);
  // Converting TrackArray to a list reads every id, in result order.
  EXPECT_EQ(QStringList(ctx.TrackArray), loveIds());
}

TEST_F(SearchMatchIdsTest, APageThatHoldsEveryMatchKeepsItsIds) {
  EXPECT_EQ(searchPageOne("beyonce").TrackCount, 0) << "\"beyonce\" is an artist, not a name";
  const RequestContext ctx = searchPageOne("love+3");  // "Love 30" to "Love 37": fewer than a page
  EXPECT_EQ(ctx.TrackCount, 8);
  EXPECT_EQ(QStringList(ctx.TrackArray), loveIds(130, 137));
}

class SliceTest : public SearchMatchIdsTest, public ::testing::WithParamInterface<int> {};

TEST_P(SliceTest, SlicesOfAnySizeGiveEveryIdOnceInResultOrder) {
  EXPECT_EQ(readInSlices(searchPageOne("love").TrackArray, GetParam()), loveIds());
}

// Covers one id per read, several reads, one short of the 37 matches, exactly 37, and far more
// than 37.
INSTANTIATE_TEST_SUITE_P(Sizes, SliceTest, ::testing::Values(1, 10, 36, 37, 1000));

TEST_F(SearchMatchIdsTest, ShortTermsAreReadInSlicesToo) {
  const RequestContext ctx = searchPageOne("e");  // under three characters: read without the trigram index
  // Needs more than 37 matches so that slices of 7 span many reads.
  ASSERT_GT(ctx.TrackCount, 37);
  const QStringList all = ctx.TrackArray;
  EXPECT_EQ(all.size(), ctx.TrackCount);
  EXPECT_EQ(readInSlices(ctx.TrackArray, 7), all);
}

TEST_F(SearchMatchIdsTest, NoIdsAreReadOnceTheIndexHasBeenRebuilt) {
  const std::unique_ptr<TrackIdCursor> cursor = searchPageOne("love").TrackArray.cursor();
  EXPECT_EQ(cursor->next(10), loveIds(101, 110));
  // A second connection rebuilds the index while the cursor is part-way through. The test requires
  // an empty optional here before it checks the cursor.
  sqlite::Connection other(db::databasePath(), false);
  ASSERT_FALSE(db::buildSearchIndex(other).has_value());
  EXPECT_TRUE(cursor->next(10).isEmpty()) << "its ranks may now mean other tracks";
}

TEST_F(SearchMatchIdsTest, TheBuilderKeepsItsSearchWhileANewerOneRuns) {
  // The stub prints 9000 as the new playlist's id. Each add sleeps 0.02 s, so the builder is still
  // running when the next search arrives.
  script("qvresults", "case \"$1\" in createplaylist) printf 9000;; addtoplaylist) sleep 0.02;; esac\n");
  const RequestContext love = searchPageOne("love");
  startResultPlaylist({love.TrackArray, love.TrackCount});
  // At least three adds means the builder is part-way through the "love" ids.
  ASSERT_TRUE(qvtest::waitUntil([this] { return scriptCalls().filter("addtoplaylist").size() >= 3; }, 30000));
  // Back to page 1 of another search: it builds nothing, and the running builder goes on.
  const RequestContext back = searchPageOne("e", "&done=true");
  ASSERT_GT(back.TrackCount, 37);
  EXPECT_FALSE(back.blDoPlayList);
  ASSERT_TRUE(qvtest::waitUntil(builderDone, 30000));

  QStringList adds;
  for (const QString& id : loveIds()) adds << "qvresults addtoplaylist " + id;
  // All 37 "love" ids appear, in order, and none come from the later "e" search.
  EXPECT_EQ(scriptCalls().filter("addtoplaylist"), adds);
  EXPECT_EQ(log().constLast(), "Added 37 results to Quaverly Search Results playlist");
  QStringList entries;
  for (const QString& id : loveIds()) entries << id + "|9000";
  // By rowid, rows come back in insertion order, each tied to playlist 9000 from the stub.
  EXPECT_EQ(rows("select TrackID, PlayListID from PlayListTracks where PlayListID = 9000 order by rowid"), entries);
}

}  // namespace
}  // namespace dbtest
