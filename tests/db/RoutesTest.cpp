// The search, browse and database playlist routes, whole replies byte for byte.
#include "DbTestSupport.h"
#include "app/ModMain.h"
#include "server/DatabaseRoutes.h"
#include "support/Settle.h"

namespace dbtest {
namespace {

// One request through its route and the reply shaping, as the request handler runs them.
template <typename Route>
RequestContext answer(Route route, const QString& path) {
  // Builds the context from the path and runs the route. A route that returns a value is settled
  // until it is done; then the reply is shaped.
  RequestContext ctx = requestFor(path);
  // The branch is chosen at compile time from the route's return type, so void and asynchronous
  // routes share one helper.
  if constexpr (std::is_void_v<decltype(route(ctx))>)
    route(ctx);
  else
    qvtest::settle(route(ctx));  // with the database, nothing waits for the player
  shapeDatabaseReply(ctx);
  return ctx;
}

// The expected paging line always says "10 records", which fits tests that use the default page
// size.
QString paging(const QString& previous, int start, const QString& next) {
  return previous + " Displaying 10 records, starting at " + QString::number(start) + " " + next +
         "<br><br>";
}

QString button(const QString& href, const QString& label) {
  return "<a class=\"gbutton\" href=\"" + href + "\">" + label + "</a>";
}

class RoutesTest : public CatalogueTest {};

// An ampersand in a genre becomes %26 in the link and &amp; in the text. A list with no paging
// gives empty pagingLinks.
TEST_F(RoutesTest, DoBrowseListsTheGenres) {
  const RequestContext ctx = answer(routeDoBrowse, "/dobrowse");
  EXPECT_EQ(ctx.replyText,
            "<a href=\"/browsegenre.qv?gid=Jazz&startp=1\">Jazz</a><br>"
            "<a href=\"/browsegenre.qv?gid=Lovecore&startp=1\">Lovecore</a><br>"
            "<a href=\"/browsegenre.qv?gid=R%26B&startp=1\">R&amp;B</a><br>"
            "<a href=\"/browsegenre.qv?gid=Rock&startp=1\">Rock</a><br>"
            "<a href=\"/browsegenre.qv?gid=r%26b&startp=1\">r&amp;b</a><br>");
  EXPECT_EQ(ctx.pagingLinks, "");
}

TEST_F(RoutesTest, GenreThenItsArtistByGenre) {
  const QString beyonce = artistId(QString::fromUtf8("Beyoncé"));
  RequestContext ctx = answer(routeBrowseGenre, "/browsegenre.qv?gid=R%26B&startp=1");
  EXPECT_EQ(ctx.replyText, QString::fromUtf8("<a href=\"/browseartist.qv?bygenre=true&aid=%1&startp=1\">Beyoncé</a><br><br>").arg(beyonce));
  // On page 1, Previous points back at page 1, and Next is shown even though the single artist
  // fits on one page.
  EXPECT_EQ(ctx.pagingLinks, paging(button("/browsegenre.qv?gid=R%26B&startp=1", "Previous Page") + " ", 1,
                                    button("/browsegenre.qv?gid=R%26B&startp=2", "Next Page")));
  EXPECT_EQ(ctx.dbStartRecord, 1);

  ctx = answer(routeBrowseArtist, "/browseartist.qv?bygenre=true&aid=" + beyonce + "&startp=1");
  // Links go to the library playlist 1000. Only the artist's R&B tracks appear, sorted by name.
  EXPECT_EQ(ctx.replyText, QString::fromUtf8("<a href=\"/playsong.qv?plid=1000&tid=202\">Beyoncé - Déjà Vu</a><br>"
                                             "<a href=\"/playsong.qv?plid=1000&tid=201\">Beyoncé - Halo</a><br><br>"));
  const QString start = "/browseartist.qv?bygenre=true&aid=" + beyonce;
  EXPECT_EQ(ctx.pagingLinks, paging(button(start + "&startp=1", "Previous Page") + " ", 1,
                                    button(start + "&startp=2", "Next Page")));
}

TEST_F(RoutesTest, ArtistNotByGenre) {
  const QString alpha = artistId("Alpha");
  const RequestContext ctx = answer(routeBrowseArtist, "/browseartist.qv?bygenre=FALSE&aid=" + alpha + "&startp=1");
  // "FALSE" is accepted in any case but written as "false" in the links, and the apostrophe is
  // escaped as &#39;.
  EXPECT_EQ(ctx.replyText, "<a href=\"/playsong.qv?plid=1000&tid=204\">Alpha - It&#39;s Only</a><br>"
                           "<a href=\"/playsong.qv?plid=1000&tid=205\">Alpha - Quiet</a><br><br>");
  const QString start = "/browseartist.qv?bygenre=false&aid=" + alpha;
  EXPECT_EQ(ctx.pagingLinks, paging(button(start + "&startp=1", "Previous Page") + " ", 1,
                                    button(start + "&startp=2", "Next Page")));
}

TEST_F(RoutesTest, ArtistBrowsePages) {
  const auto item = [](const QString& name) {
    return "<a href=\"/browseartist.qv?bygenre=false&aid=" + artistId(name) + "&startp=1\">" + name + "</a><br>";
  };
  RequestContext ctx = answer(routeArtistBrowse, "/artistbrowse.qv?startp=1");
  EXPECT_EQ(ctx.replyText, item("Alpha") + item(QString::fromUtf8("Beyoncé")) +
                               item(QString::fromUtf8("Café Tacvba")) + item("The Lovers") + "<br>");
  EXPECT_EQ(ctx.pagingLinks, paging(button("/artistbrowse.qv?startp=1", "Previous Page") + " ", 1,
                                    button("/artistbrowse.qv?startp=2", "Next Page")));

  // With two rows per page, page 2 starts at record 3, from (2 - 1) * 2 + 1. This line is built by
  // hand because paging() assumes ten records, so the two blanks after Previous show in the
  // literal.
  modMain.dbLimit = 2;
  ctx = answer(routeArtistBrowse, "/artistbrowse.qv?startp=2");
  EXPECT_EQ(ctx.replyText, item(QString::fromUtf8("Café Tacvba")) + item("The Lovers") + "<br>");
  EXPECT_EQ(ctx.pagingLinks, button("/artistbrowse.qv?startp=1", "Previous Page") +
                                 "  Displaying 2 records, starting at 3 " +
                                 button("/artistbrowse.qv?startp=3", "Next Page") + "<br><br>");
}

TEST_F(RoutesTest, BrowseWithoutStartPageShowsNoPagingLinks) {
  const RequestContext ctx = answer(routeBrowseGenre, "/browsegenre.qv?gid=Jazz");
  // Without startp the start record is -9, all rows are listed and there are no paging links.
  EXPECT_EQ(ctx.dbStartRecord, -9);
  EXPECT_EQ(ctx.replyText, "<a href=\"/browseartist.qv?bygenre=true&aid=" + artistId("Alpha") +
                               "&startp=1\">Alpha</a><br><br>");
  EXPECT_EQ(ctx.pagingLinks, "");
}

struct SearchCase {
  const char* type;
  const char* albumSuffix;
};

// Runs one test for each of the four search types. albumSuffix is appended to every line only for
// album searches.
class SearchRouteTest : public CatalogueTest, public ::testing::WithParamInterface<SearchCase> {
 protected:
  // Rows first to last (1-based) of the 37 matches, as listed lines.
  static QString lines(int first, int last) {
    QString out;
    // Row n is track 100 + n, titled with n in two zero-padded digits; for example, n = 7 gives
    // tid 107 and "Love 07".
    for (int n = first; n <= last; ++n)
      out += QString("<a href=\"/playsong.qv?plid=1000&tid=%1\">The Lovers - Love %2%3</a><br>")
                 .arg(100 + n)
                 .arg(n, 2, 10, QChar('0'))
                 .arg(GetParam().albumSuffix);
    // The empty field before the trailer is listed as well.
    return out + "<br><a href=\"/playresults\">Play all</a><br>";
  }
  static QString link(const QString& rest, const QString& label) {
    // The links keep the term as it was sent, "LOVE" in capitals.
    return button(QString("/search.qv?search=LOVE&type=") + GetParam().type + rest, label);
  }
};

TEST_P(SearchRouteTest, PagesOneTwoThreeAndBackToOne) {
  const QString type = GetParam().type;
  // From both page 1 and page 2, Previous leads to page 1 with done=true, which marks a return
  // rather than a new search.
  const QString firstPageLink = link("&startp=1&done=true", "Previous Page") + " ";

  RequestContext ctx = answer(routeSearch, "/search.qv?search=LOVE&type=" + type + "&startp=1");
  EXPECT_EQ(ctx.replyText, lines(1, 10));
  EXPECT_EQ(ctx.pagingLinks, paging(firstPageLink, 1, link("&startp=2", "Next Page")));
  EXPECT_TRUE(ctx.blDoPlayList);
  EXPECT_EQ(ctx.TrackCount, 37);
  EXPECT_EQ(ctx.TrackArray.size(), 37);

  // Page 2 lists rows 11 to 20 and starts no playlist.
  ctx = answer(routeSearch, "/search.qv?search=LOVE&type=" + type + "&startp=2");
  EXPECT_EQ(ctx.replyText, lines(11, 20));
  EXPECT_EQ(ctx.pagingLinks, paging(firstPageLink, 11, link("&startp=3", "Next Page")));
  EXPECT_FALSE(ctx.blDoPlayList);

  ctx = answer(routeSearch, "/search.qv?search=LOVE&type=" + type + "&startp=3");
  EXPECT_EQ(ctx.replyText, lines(21, 30));
  // From page 3, Previous goes to page 2 without done.
  EXPECT_EQ(ctx.pagingLinks, paging(link("&startp=2", "Previous Page") + " ", 21, link("&startp=4", "Next Page")));

  // Coming back to page 1 with done=true shows the same rows and sets done.
  ctx = answer(routeSearch, "/search.qv?search=LOVE&type=" + type + "&startp=1&done=true");
  EXPECT_EQ(ctx.replyText, lines(1, 10));
  EXPECT_EQ(ctx.pagingLinks, paging(firstPageLink, 1, link("&startp=2", "Next Page")));
  EXPECT_TRUE(ctx.done);
  EXPECT_FALSE(ctx.blDoPlayList) << "a return to page 1 builds no playlist";
}

// Each instance is named after its search type.
INSTANTIATE_TEST_SUITE_P(FourTypes, SearchRouteTest,
                         ::testing::Values(SearchCase{"artist", ""}, SearchCase{"name", ""},
                                           SearchCase{"genre", ""}, SearchCase{"album", " [Loveless]"}),
                         [](const auto& info) { return std::string(info.param.type); });

TEST_F(RoutesTest, SearchEdgeCases) {
  // An empty term gets a fixed message and no paging links.
  RequestContext ctx = answer(routeSearch, "/search.qv?search=&type=name");
  EXPECT_EQ(ctx.replyText, "Empty search term.<br>");
  EXPECT_EQ(ctx.pagingLinks, "");

  // An empty type falls back to "name". No match gives a message, no paging links and no playlist.
  ctx = answer(routeSearch, "/search.qv?search=zzz&type=&startp=1");
  EXPECT_EQ(ctx.searchField, "name");
  EXPECT_EQ(ctx.replyText, "No tracks matched the search query.<br>");
  EXPECT_EQ(ctx.pagingLinks, "");
  EXPECT_FALSE(ctx.blDoPlayList);

  // Album searches add the album in brackets to each line, and the encoded blank in the term stays
  // %20 in the links.
  modMain.blNoQVSR = true;
  ctx = answer(routeSearch, "/search.qv?search=Quiet%20Times&type=album&startp=1");
  EXPECT_EQ(ctx.replyText, "<a href=\"/playsong.qv?plid=1000&tid=205\">Alpha - Quiet [Quiet Times]</a><br><br>");
  EXPECT_EQ(ctx.pagingLinks, paging(button("/search.qv?search=Quiet%20Times&type=album&startp=1&done=true", "Previous Page") + " ", 1,
                                    button("/search.qv?search=Quiet%20Times&type=album&startp=2", "Next Page")));
}

TEST_F(RoutesTest, WithoutTheDatabaseSearchUsesThePlayerAndBrowsingIsRefused) {
  // When loading is not complete, the search goes to the player script. Its reply links to the
  // player's own playlist, not to /playresults.
  modMain.loadcomplete = false;
  RequestContext ctx = answer(routeSearch, "/search.qv?search=b&type=name&startp=1");
  EXPECT_EQ(ctx.replyText, "<a href=\"/playsong.qv?plid=77&tid=5\">A - B</a><br>"
                           "<a href=\"/playplaylist.qv?plid=QV%20Results%201\">Play all</a><br>");
  EXPECT_EQ(ctx.pagingLinks, "");
  EXPECT_EQ(scriptCalls().constLast(), "itunes search b name createpl");

  // Browsing is refused with a message. The artist browser returns an empty reply with no paging
  // links.
  ctx = answer(routeDoBrowse, "/dobrowse");
  EXPECT_EQ(ctx.replyText, "Sorry, you must use the SQL database to Browse<br>");
  ctx = answer(routeArtistBrowse, "/artistbrowse.qv?startp=1");
  EXPECT_EQ(ctx.replyText, "");
  EXPECT_EQ(ctx.pagingLinks, "");
}

TEST_F(RoutesTest, ListPlaylistsPutsTheAudioCdFirst) {
  // The Audio CD entry from the player's cdonly listing comes first, then the database playlists
  // in name order, with each item ending in "%@" and apostrophes escaped.
  EXPECT_EQ(qvtest::settle(listPlaylistsFromDatabase()),
            "cd7\"\\>Audio CD%@"
            "1000&startp=1\"\\>Library%@"
            "2000&startp=1\"\\>Mix%@"
            "3000&startp=1\"\\>Rock &#39;n&#39; Roll%@");
  EXPECT_EQ(scriptCalls(), QStringList({"itunes listpl x x cdonly"}));
}

TEST_F(RoutesTest, ShowPlaylistMarksThePlayingTrack) {
  // The player is asked for the current song, and the matching entry, 201, gets the hilite class.
  // The playlist name follows the last separator.
  RequestContext ctx;
  ctx.playlistId = "2000";
  qvtest::settle(showPlaylistFromDatabase(ctx));
  EXPECT_EQ(ctx.replyText, QString::fromUtf8(
                               "<a href=\"/playsong.qv?plid=2000&tid=204\">Alpha - It&#39;s Only</a>%@"
                               "<a class=\"hilite\" href=\"/playsong.qv?plid=2000&tid=201\">Beyoncé - Halo</a>%@"
                               "<a href=\"/playsong.qv?plid=2000&tid=203\">Café Tacvba - Ojalá</a>%@%@"
                               "Mix"));
  EXPECT_EQ(scriptCalls(), QStringList({"itunes currentsongid x x itunes"}));

  ctx.playlistId = "3000";
  qvtest::settle(showPlaylistFromDatabase(ctx));
  // An empty playlist gives only the separator and its name, with the apostrophes left unescaped.
  EXPECT_EQ(ctx.replyText, "%@Rock 'n' Roll");
}

}  // namespace
}  // namespace dbtest
