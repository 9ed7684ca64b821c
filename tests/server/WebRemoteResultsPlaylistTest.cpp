// The search-results playlist starts once the response of the search page that asked for
// it has been sent, from that request's own matches, and from no other response.
#include <QFile>

#include "WebRemoteFixture.h"
#include "app/ModMain.h"
#include "db/DatabaseOperations.h"
#include "db/DoResultPL.h"
#include "db/LibraryImport.h"
#include "db/LibraryRows.h"
#include "db/QueryConnection.h"
#include "db/SearchIndex.h"
#include "support/LogLines.h"
#include "support/TestSupport.h"

namespace {

// Each test imports the demo library into a fresh database, so searches have real matches.
class WebRemoteResultsPlaylistTest : public WebRemoteFixture {
 protected:
  void SetUp() override {
    WebRemoteFixture::SetUp();
    // Removing the database file makes every test start its import from nothing.
    QFile::remove(db::databasePath());
    // The player answers every playlist creation with ID 9000, which the API answer and the log
    // lines expect.
    player->setReply("qvresults", "createplaylist", "9000");
    modMain.itunesfile = QStringLiteral(QV_SOURCE_DIR "/resources/demo/iTunes Music Library.xml");
    modMain.blUseDB = modMain.blPageResults = true;
    // Ten results per page, so a search for "a" has more matches than one page shows.
    modMain.dbLimit = modMain.intResultsPerPage = 10;
    DBLoad();
    // The import runs in the background; the test waits up to 60 seconds for it to end.
    ASSERT_TRUE(qvtest::waitUntil([] { return !db::importRunning(); }, 60000));
    ASSERT_TRUE(modMain.loadcomplete);
    // Calls made during the import are cleared so only the tests' own calls are counted.
    player->clearCalls();
  }
  void TearDown() override {
    // Lets a running builder finish before the database is dropped, and resets the database and
    // flag so the next test imports again.
    qvtest::waitUntil([] { return !ResultPL(); }, 20000);
    modMain.idb.reset();
    modMain.loadcomplete = false;
    WebRemoteFixture::TearDown();
  }
  QStringList builds() const { return player->calls().filter("qvresults|createplaylist"); }
  qsizetype adds() const { return player->calls().filter("qvresults|addtoplaylist").size(); }
};

TEST_F(WebRemoteResultsPlaylistTest, OnlyTheSentSearchPageStartsItAndOnlyOnce) {
  get("/search.qv?search=a&type=name&startp=1");
  ASSERT_TRUE(qvtest::waitUntil([this] { return !builds().isEmpty() && !ResultPL(); }, 20000));
  const qsizetype added = adds();
  // More than ten additions shows every match went in, not only the ten on the page.
  EXPECT_GT(added, 10) << "every match, not only the page's";

  // Later responses, a picture's and another page's, start nothing.
  get("/images/title.png");
  get("/search.qv?search=a&type=name&startp=2");
  get("/search.qv?search=a&type=name&startp=1&done=true");
  get("/show");
  // Gives any wrongly started build 200 milliseconds to show up before the counts are checked.
  qvtest::spin(200);
  EXPECT_EQ(builds().size(), 1);
  EXPECT_EQ(adds(), added);

  get("/search.qv?search=e&type=name&startp=1");
  ASSERT_TRUE(qvtest::waitUntil([this] { return builds().size() == 2 && !ResultPL(); }, 20000));
}

// The API's "play the results" with a player that has no queue: the playlist is built
// on a builder of its own, all of it, and only then played.
TEST_F(WebRemoteResultsPlaylistTest, TheApiBuildsTheWholePlaylistBeforePlayingIt) {
  player->setReply("itunes", "show", "A%@B%@C%@D%@1999%@0:01 / 1:00%@Quaverly Search Results%@9000%@%@");
  const QStringList matches = db::searchTrackIds(db::SearchField::Name, "a");
  // More matches than one call adds, so the whole playlist takes several calls.
  ASSERT_GT(matches.size(), DoResultPL::kTracksPerCall) << "more than one call's worth";
  qvtest::clearLog();
  const QByteArray body = R"({"q": "a"})";
  const QByteArray origin = "127.0.0.1:" + QByteArray::number(port);
  // The Origin names this listener's own host and port, so the origin check lets the POST through.
  const QByteArray answer = request("POST /api/v1/playresults HTTP/1.1\r\nHost: " + origin + "\r\nOrigin: http://" +
                                    origin + "\r\nContent-Type: application/json\r\nContent-Length: " +
                                    QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK\r\n")) << answer.constData();
  EXPECT_TRUE(answer.contains(R"("playlist":{"id":"9000","name":"Quaverly Search Results"})")) << answer.constData();

  // Exact order: create, add every match in search order, then play; "x" ends each call line.
  QStringList expected{"qvresults|createplaylist|x"};
  for (const QString& id : matches) expected << "qvresults|addtoplaylist|" + id;
  expected << "qvresults|playresults|x";
  EXPECT_EQ(player->calls().filter("qvresults|"), expected);
  EXPECT_EQ(qvtest::logMessages().filter("Quaverly Search Results"),
            (QStringList{"Quaverly Search Results playlist created with ID:9000",
                         "Added " + QString::number(matches.size()) + " results to Quaverly Search Results playlist"}));
  EXPECT_FALSE(ResultPL()) << "the builder has finished";
}

TEST_F(WebRemoteResultsPlaylistTest, SettingOffStartsNone) {
  // With this setting on, a search page starts no builder and creates no playlist.
  modMain.blNoQVSR = true;
  get("/search.qv?search=a&type=name&startp=1");
  qvtest::spin(200);
  EXPECT_FALSE(ResultPL());
  EXPECT_TRUE(builds().isEmpty());
}

}  // namespace
