// The search-results playlist built after page 1 of a search has been sent.
#include "DbTestSupport.h"
#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"
#include "db/DatabaseOperations.h"
#include "db/DoResultPL.h"
#include "db/Sqlite.h"

#include <sqlite3.h>
#include "server/DatabaseRoutes.h"
#include "support/Settle.h"
#include "support/TestSupport.h"

namespace dbtest {
namespace {

// Each test starts a results-playlist builder and then reads the player-script calls, the log
// lines and the database rows it produced.
class ResultsPlaylistTest : public CatalogueTest {
 protected:
  // Page 1 of a search for the 37 tracks, then the send completing.
  void searchPageOneAndSend() {
    // Page 1 must set blDoPlayList; the builder is then handed the context's ids and count.
    RequestContext ctx = requestFor("/search.qv?search=love&type=name&startp=1");
    qvtest::settle(routeSearch(ctx));
    ASSERT_TRUE(ctx.blDoPlayList);
    startResultPlaylist({ctx.TrackArray, ctx.TrackCount});
  }
  // The builder counts as finished once ResultPL() reads as false.
  static bool builderDone() { return !ResultPL(); }
  // The expected player calls are one add per match, ids 101 to 137 in result order.
  static QStringList expectedAdds() {
    QStringList adds;
    for (int id = 101; id <= 137; ++id) adds << "qvresults addtoplaylist " + QString::number(id);
    return adds;
  }
};

TEST_F(ResultsPlaylistTest, AllMatchesGoToThePlayerAndTheDatabaseInResultOrder) {
  searchPageOneAndSend();
  ASSERT_TRUE(qvtest::waitUntil(builderDone, 30000));
  // The create call comes first, then one add per match. The id 9000 is whatever the player script
  // prints for createplaylist, as the tests that replace the script show.
  EXPECT_EQ(scriptCalls(), QStringList{"qvresults createplaylist x"} + expectedAdds());
  EXPECT_EQ(log(), QStringList({"Creating Quaverly Search Results playlist",
                                "Quaverly Search Results playlist created with ID:9000",
                                "Added 37 results to Quaverly Search Results playlist"}));
  EXPECT_EQ(rows("select PlayListID, Name from PlayLists where PlayListID = 9000"),
            QStringList({"9000|Quaverly Search Results"}));
  QStringList entries;
  for (int id = 101; id <= 137; ++id) entries << QString::number(id) + "|9000";
  // Ordering by rowid checks that the entries were inserted in result order.
  EXPECT_EQ(rows("select TrackID, PlayListID from PlayListTracks where PlayListID = 9000 order by rowid"), entries);
}

TEST_F(ResultsPlaylistTest, ANewRunReplacesThePreviousRows) {
  searchPageOneAndSend();
  ASSERT_TRUE(qvtest::waitUntil(builderDone, 30000));
  // The replaced script prints 9001, so the second run's playlist gets a different id from the
  // first.
  script("qvresults", "case \"$1\" in createplaylist) printf '%s' 9001;; esac\n");
  searchPageOneAndSend();
  ASSERT_TRUE(qvtest::waitUntil(builderDone, 30000));
  // Only the new playlist row keeps the results name, and none of the old run's entries remain.
  EXPECT_EQ(rows("select PlayListID from PlayLists where Name = 'Quaverly Search Results'"), QStringList({"9001"}));
  EXPECT_EQ(rows("select count(*) from PlayListTracks where PlayListID = 9000"), QStringList({"0"}));
  EXPECT_EQ(rows("select count(*) from PlayListTracks where PlayListID = 9001"), QStringList({"37"}));
}

// An earlier results playlist of `entries` tracks, as a run with id 8000 left it.
void earlierResults(int entries) {
  // The recursive select counts from 1 up to entries, giving track ids 1 to entries under playlist
  // 8000.
  ASSERT_TRUE(modMain.idb->exec("insert into PlayLists (Name,PlayListID) values ('Quaverly Search Results',8000)"));
  ASSERT_TRUE(modMain.idb->exec(
      "insert into PlayListTracks (TrackID,PlayListID) with recursive n(i) as (select 1 union all "
      "select i + 1 from n where i < " + QString::number(entries) + ") select i, 8000 from n"));
}

// Thousands of earlier entries go a chunk at a time; each chunk a few hundred rows.
TEST_F(ResultsPlaylistTest, ALargeEarlierPlaylistGoesWholeAndNothingElse) {
  const QStringList otherEntries = rows("select count(*) from PlayListTracks");
  // Two full chunks plus 5 entries means three deletes are needed: two of kEntriesPerDelete rows
  // and a last one of five.
  earlierResults(2 * DoResultPL::kEntriesPerDelete + 5);
  searchPageOneAndSend();
  ASSERT_TRUE(qvtest::waitUntil(builderDone, 30000));
  EXPECT_TRUE(rows("select * from PlayLists where PlayListID = 8000").isEmpty());
  EXPECT_EQ(rows("select count(*) from PlayListTracks where PlayListID = 8000"), QStringList({"0"}));
  // Counting before the setup and after the run shows that entries of other playlists were
  // untouched; only the new 9000 entries are left out of the comparison.
  EXPECT_EQ(rows("select count(*) from PlayListTracks where PlayListID <> 9000"), otherEntries);
}

// The playlist's row goes only with its last entries, so a builder stopped between two
// chunks leaves the rest for the next builder to find.
TEST_F(ResultsPlaylistTest, EntriesLeftByAStoppedBuilderGoWithTheNextOne) {
  // One chunk more than five entries, so a single delete leaves exactly five behind.
  earlierResults(DoResultPL::kEntriesPerDelete + 5);
  {
    // A builder with no ids clears one chunk and is then destroyed. true means entries remain.
    DoResultPL stopped({}, 0);
    stopped.DBQueryClearResults();
    EXPECT_TRUE(stopped.clearOldEntries());
  }
  EXPECT_EQ(rows("select count(*) from PlayListTracks where PlayListID = 8000"), QStringList({"5"}));
  // The playlist row survives while entries remain, so the next builder can still find it by name.
  EXPECT_EQ(rows("select PlayListID from PlayLists where Name = 'Quaverly Search Results'"), QStringList({"8000"}));
  DoResultPL next({}, 0);
  next.DBQueryClearResults();
  // The next builder deletes the last five entries, returns false, and removes the playlist row
  // with them.
  EXPECT_FALSE(next.clearOldEntries());
  EXPECT_EQ(rows("select count(*) from PlayListTracks where PlayListID = 8000"), QStringList({"0"}));
  EXPECT_TRUE(rows("select * from PlayLists where Name = 'Quaverly Search Results'").isEmpty());
  EXPECT_TRUE(log().isEmpty()) << log().join('\n').toStdString();
}

// The builder writes on the query connection in transactions of up to a second, while a
// large search's ids are read on a connection of their own: its uncommitted rows must
// stay in memory, or that reader finds the file locked and the playlist ends early.
TEST_F(ResultsPlaylistTest, UncommittedRowsNeverLockOutAReaderOnAnotherConnection) {
  // A four-page cache is far smaller than the 20000 rows inserted below, so the open transaction
  // holds more data than the cache can keep.
  ASSERT_TRUE(modMain.idb->exec("pragma cache_size = 4"));  // pages
  ASSERT_TRUE(modMain.idb->exec("BEGIN"));
  ASSERT_TRUE(modMain.idb->exec(
      "insert into PlayListTracks (TrackID,PlayListID) with recursive n(i) as (select 1 union all "
      "select i + 1 from n where i < 20000) select i, 9000 from n"));
  {
    // The reader opens the same file through its own connection, while the write transaction is
    // still open.
    const sqlite::Connection reader(QString::fromUtf8(sqlite3_db_filename(modMain.idb->handle(), "main")), false);
    sqlite::Statement count(reader, "select count(*) from Tracks");
    EXPECT_TRUE(count.step()) << reader.lastError().toStdString();
  }
  // The transaction must still commit after the other connection has read.
  EXPECT_TRUE(modMain.idb->exec("COMMIT")) << modMain.idb->lastError().toStdString();
}

TEST_F(ResultsPlaylistTest, SettingOffBuildsNothing) {
  // With this setting on, nothing is built even after a short wait: no player calls, no log lines
  // and no playlist row.
  modMain.blNoQVSR = true;
  searchPageOneAndSend();
  qvtest::spin(100);
  EXPECT_TRUE(scriptCalls().isEmpty());
  EXPECT_TRUE(log().isEmpty());
  EXPECT_TRUE(rows("select * from PlayLists where PlayListID = 9000").isEmpty());
}

TEST_F(ResultsPlaylistTest, ANewerBuilderCancelsTheOlder) {
  searchPageOneAndSend();
  // Two starts in a row must still end with a single completed run and exactly 37 entries, with
  // nothing doubled.
  searchPageOneAndSend();
  ASSERT_TRUE(qvtest::waitUntil(builderDone, 30000));
  EXPECT_EQ(log().filter("Added 37 results").size(), 1);
  EXPECT_EQ(rows("select count(*) from PlayListTracks where PlayListID = 9000"), QStringList({"37"}));
}

TEST_F(ResultsPlaylistTest, ASecondSearchStopsARunningBuilderWhichLeavesItsRowsToTheNewOne) {
  // Each add sleeps 50 ms, so the first builder is still adding when the second search arrives
  // after at least three adds.
  script("qvresults", "case \"$1\" in createplaylist) printf 9000;; addtoplaylist) sleep 0.05;; esac\n");
  searchPageOneAndSend();
  ASSERT_TRUE(qvtest::waitUntil([this] { return scriptCalls().filter("addtoplaylist").size() >= 3; }, 30000));
  script("qvresults", "case \"$1\" in createplaylist) printf 9001;; esac\n");
  searchPageOneAndSend();
  ASSERT_TRUE(qvtest::waitUntil(builderDone, 30000));

  const QStringList calls = scriptCalls();
  // The last create call splits the calls: everything before it belongs to the stopped run.
  const qsizetype secondStart = calls.lastIndexOf("qvresults createplaylist x");
  const qsizetype firstAdds = calls.mid(0, secondStart).filter("addtoplaylist").size();
  ASSERT_GT(firstAdds, 0);
  // A count strictly between 0 and 37 proves the first run stopped partway through; the log
  // reports that same count.
  ASSERT_LT(firstAdds, 37);
  EXPECT_EQ(calls.mid(secondStart + 1), expectedAdds());
  EXPECT_EQ(log(), QStringList({"Creating Quaverly Search Results playlist",
                                "Quaverly Search Results playlist created with ID:9000",
                                "Stopped the Quaverly Search Results playlist at " + QString::number(firstAdds) +
                                    " of 37 results: a newer search replaces it",
                                "Creating Quaverly Search Results playlist",
                                "Quaverly Search Results playlist created with ID:9001",
                                "Added 37 results to Quaverly Search Results playlist"}));
  EXPECT_EQ(rows("select PlayListID from PlayLists where Name = 'Quaverly Search Results'"), QStringList({"9001"}));
  // The new run clears the stopped run's entries under 9000.
  EXPECT_EQ(rows("select count(*) from PlayListTracks where PlayListID = 9000"), QStringList({"0"}));
  EXPECT_EQ(rows("select count(*) from PlayListTracks where PlayListID = 9001"), QStringList({"37"}));
}

TEST_F(ResultsPlaylistTest, EmptyPlaylistIdIsAFailure) {
  // The script exits without printing anything, so createplaylist yields an empty id. The builder
  // stops after that one call and writes no playlist row.
  script("qvresults", "exit 0\n");
  searchPageOneAndSend();
  ASSERT_TRUE(qvtest::waitUntil(builderDone, 30000));
  EXPECT_EQ(scriptCalls(), QStringList({"qvresults createplaylist x"}));
  EXPECT_EQ(log().constLast(), "Could not create Quaverly Search Results playlist: the player gave no ID");
  EXPECT_TRUE(rows("select * from PlayLists where Name = 'Quaverly Search Results'").isEmpty());
}

TEST_F(ResultsPlaylistTest, ClosedQueryConnectionSkipsTheDatabaseHalf) {
  searchPageOneAndSend();
  // Closing the query connection just after the start still lets every player call go out, but no
  // database rows are written.
  DBClose();
  ASSERT_TRUE(qvtest::waitUntil(builderDone, 30000));
  EXPECT_EQ(scriptCalls(), QStringList{"qvresults createplaylist x"} + expectedAdds());
  EXPECT_TRUE(rows("select * from PlayLists where PlayListID = 9000").isEmpty());
  EXPECT_TRUE(rows("select * from PlayListTracks where PlayListID = 9000").isEmpty());
}

TEST_F(ResultsPlaylistTest, BuilderKeepsTheIdsItStartedWith) {
  RequestContext ctx = requestFor("/search.qv?search=love&type=name&startp=1");
  qvtest::settle(routeSearch(ctx));
  startResultPlaylist({ctx.TrackArray, ctx.TrackCount});
  // Changing the context after the start does not reach the builder, which adds the 37 ids it was
  // given.
  ctx.TrackArray = {"1", "2"};
  ctx.TrackCount = 2;
  ASSERT_TRUE(qvtest::waitUntil(builderDone, 30000));
  EXPECT_EQ(scriptCalls().filter("addtoplaylist"), expectedAdds());
}

}  // namespace
}  // namespace dbtest
