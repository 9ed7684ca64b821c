// Every route of the web remote, driven through a real listener in front of the fake
// player: the script calls each one makes, in order, and the whole page it answers with.
#include <QStringList>
#include <tuple>
#include <vector>

#include "ExpectedText.h"
#include "WebRemoteFixture.h"
#include "app/ModMain.h"
#include "app/ServerWindowState.h"
#include "pages/PageWrappers.h"
#include "support/LogLines.h"
#include "support/TestSupport.h"

namespace {

// Eight fields, then an empty art field, each closed by the separator; splitting on %@ also leaves
// a trailing empty string, which goes to the table builder as it is.
const QByteArray kShowReply = "Ana Example%@First Song%@Blue Album%@Jazz%@1999%@1:02 / 3:04%@Library%@2001%@%@";
// A second, different reply, so a page shows which call's answer it was built from.
const QByteArray kOtherReply = "Bo Other%@Second Song%@Red Album%@Folk%@2004%@0:00 / 2:10%@Rock%@7%@%@";

// How the expected page for a route is built from its case.
enum class Shape {
  NowPlaying,   // text: the player reply shown as the now-playing table
  Reply,        // text: the shaped reply between greeting and control bar
  Preferences,  // the web preferences form
  Greeting,     // no route: greeting and control bar only
};

// One reply the fake player gives for a script and command, set before the request.
struct Canned {
  const char* script;
  const char* command;
  QByteArray reply;
};

// A route's target, the replies on offer, the player calls expected in exactly this order, and the
// text whose meaning the shape decides.
struct RouteCase {
  const char* name;
  const char* target;
  std::vector<Canned> replies;
  QStringList calls;
  Shape shape;
  QString text;
};

// Targets are cut to 120 characters so the 60000-character search does not flood the failure
// output.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << std::string(c.target).substr(0, 120); }

// Splits a reply on the separator and builds the normal now-playing table with no art.
QString nowPlayingTable(const QString& reply) {
  return expected::normalTable(reply.split("%@"), " ", "&nbsp;");
}

// The record the fake player keeps for a show call, its parts joined by bars.
const QString kShow = QStringLiteral("itunes|show|x|x|itunes");
const QString kListing1 = QStringLiteral(R"(<a href="/playsong.qv?plid=99&tid=5">Ana - One</a>)");
const QString kListing2 = QStringLiteral(R"(<a href="/playsong.qv?plid=99&tid=6">Ana - Two</a>)");

// A search term's length is capped: a longer term costs the loop in proportion.
std::string searchFor(qsizetype length) {
  // For example, searchFor(3) gives "/search.qv?search=aaa&type=name&startp=1".
  return "/search.qv?search=" + std::string(size_t(length), 'a') + "&type=name&startp=1";
}

std::vector<RouteCase> routeCases() {
  // Two listing lines, each closed by the separator.
  const QByteArray listing = (kListing1 + "%@" + kListing2 + "%@").toUtf8();
  // Static so the c_str() pointers kept as targets stay valid after this function returns and
  // while the tests run; 256 is the longest term accepted, 257 the first refused.
  static const std::string longest = searchFor(256), tooLong = searchFor(257), kilobytes60 = searchFor(60000);
  const QString tooLongMessage = QStringLiteral("The search term is too long: at most 256 characters.<br>");
  // Canned replies need not all be used: /next and /prev show the reply of their own command only,
  // and the routes that end with a show call list it after the command. Shuffle alone turns it
  // off, repeat alone repeats one. The empty entry after listpl's last separator is skipped. A
  // search's last entry becomes the Play all id, a space going out as %20, and an empty type
  // searches names. Refused or empty terms and browsing without the database call the player not
  // at all.
  return {
      {"Preferences", "/preferences/", {}, {}, Shape::Preferences, {}},
      {"Show", "/show", {{"itunes", "show", kShowReply}}, {kShow}, Shape::NowPlaying, kShowReply},
      {"VolumeUp", "/volup/", {{"itunes", "show", kShowReply}, {"itunes", "volup", "70"}},
       {"itunes|volup|x|x|itunes", kShow}, Shape::NowPlaying, kShowReply},
      {"VolumeDown", "/voldown", {{"itunes", "show", kShowReply}}, {"itunes|voldown|x|x|itunes", kShow},
       Shape::NowPlaying, kShowReply},
      {"Mute", "/mute", {{"itunes", "show", kShowReply}}, {"itunes|mute|x|x|itunes", kShow}, Shape::NowPlaying,
       kShowReply},
      {"Next", "/next", {{"itunes", "show", kShowReply}, {"itunes", "next", kOtherReply}}, {"itunes|next|x|x|itunes"},
       Shape::NowPlaying, kOtherReply},
      {"Previous", "/prev", {{"itunes", "prev", kOtherReply}}, {"itunes|prev|x|x|itunes"}, Shape::NowPlaying,
       kOtherReply},
      {"ShuffleOn", "/shuffleon", {{"plcontrol", "shuffle", "done"}}, {"plcontrol|shuffle|true"}, Shape::Reply,
       "Shuffle set to On"},
      {"ShuffleOff", "/shuffleoff", {}, {"plcontrol|shuffle|false"}, Shape::Reply, "Shuffle set to Off"},
      {"ShuffleAloneTurnsItOff", "/shuffle", {}, {"plcontrol|shuffle|false"}, Shape::Reply, "Shuffle set to Off"},
      {"RepeatOff", "/repeatoff", {{"plcontrol", "repeat", "done"}}, {"plcontrol|repeat|off"}, Shape::Reply,
       "Repeat set to Off"},
      {"RepeatAll", "/repeatall", {}, {"plcontrol|repeat|all"}, Shape::Reply, "Repeat set to All"},
      {"RepeatOne", "/repeatone", {}, {"plcontrol|repeat|one"}, Shape::Reply, "Repeat set to One"},
      {"RepeatAloneRepeatsOne", "/repeat", {}, {"plcontrol|repeat|one"}, Shape::Reply, "Repeat set to One"},
      {"ListPlaylistsSkipsEmptyEntries",
       "/listpl",
       {{"itunes", "listpl", R"(7"\>Rock%@cd1"\>Audio CD%@)"}},
       {"itunes|listpl|x|x|itunes"},
       Shape::Reply,
       R"(<a href="/showplaylist.qv?plid=7"\>Rock</a>&nbsp;&nbsp;<a title="Play playlist" href="/playplaylist.qv?plid=7"\>[>]</a><br>)"
       "\r\n"
       R"(<a href="/showplaylist.qv?plid=cd1"\>Audio CD</a>&nbsp;&nbsp;<a title="Play playlist" href="/playplaylist.qv?plid=cd1"\>[>]</a><br>)"
       "\r\n"},
      {"ListPlaylistsShowsMarkupAsText",
       "/listpl",
       {{"itunes", "listpl", R"(7"\><img src=x onerror=alert(1)>%@)"}},
       {"itunes|listpl|x|x|itunes"},
       Shape::Reply,
       R"(<a href="/showplaylist.qv?plid=7"\>&lt;img src=x onerror=alert(1)&gt;</a>&nbsp;&nbsp;<a title="Play playlist" href="/playplaylist.qv?plid=7"\>[>]</a><br>)"
       "\r\n"},
      {"SearchShowsMarkupAsText",
       "/search.qv?search=x&type=name&startp=1",
       {{"itunes", "search", listing + "<script>x()</script>%@99"}},
       {"itunes|search|x|name|createpl"},
       Shape::Reply,
       kListing1 + "<br>" + kListing2 + "<br>&lt;script&gt;x()&lt;/script&gt;<br>" +
           R"(<a href="/playplaylist.qv?plid=99">Play all</a><br>)"},
      {"Search",
       "/search.qv?search=blue%20note&type=artist&startp=1",
       {{"itunes", "search", listing + "99 9"}},
       {"itunes|search|blue note|artist|createpl"},
       Shape::Reply,
       kListing1 + "<br>" + kListing2 + "<br>" + R"(<a href="/playplaylist.qv?plid=99%209">Play all</a><br>)"},
      {"SearchWithEmptyFieldSearchesNames",
       "/search.qv?search=one&type=&startp=1",
       {{"itunes", "search", listing + "99"}},
       {"itunes|search|one|name|createpl"},
       Shape::Reply,
       kListing1 + "<br>" + kListing2 + "<br>" + R"(<a href="/playplaylist.qv?plid=99">Play all</a><br>)"},
      {"SearchWithoutMatchShowsOnlyTheMessage",
       "/search.qv?search=zzz&type=name&startp=1",
       {{"itunes", "search", "No tracks matched the search query."}},
       {"itunes|search|zzz|name|createpl"},
       Shape::Reply,
       "No tracks matched the search query.<br>"},
      {"SearchWithEmptyTermShowsOnlyTheMessage", "/search.qv?search=&type=name&startp=1", {}, {}, Shape::Reply,
       "Empty search term.<br>"},
      {"SearchTermOf256Characters",
       longest.c_str(),
       {{"itunes", "search", listing + "99"}},
       {"itunes|search|" + QString(256, 'a') + "|name|createpl"},
       Shape::Reply,
       kListing1 + "<br>" + kListing2 + "<br>" + R"(<a href="/playplaylist.qv?plid=99">Play all</a><br>)"},
      {"SearchTermOf257CharactersIsRefused", tooLong.c_str(), {}, {}, Shape::Reply, tooLongMessage},
      {"SearchTermOf60KBIsRefused", kilobytes60.c_str(), {}, {}, Shape::Reply, tooLongMessage},
      {"PlayPause", "/playpause", {{"itunes", "show", kShowReply}}, {"itunes|playpause|x|x|itunes", kShow},
       Shape::NowPlaying, kShowReply},
      {"PlayPlaylist", "/playplaylist.qv?plid=7", {{"itunes", "playplaylist", kOtherReply}},
       {"itunes|playplaylist|7|x|itunes"}, Shape::NowPlaying, kOtherReply},
      {"PlayCdPlaylist", "/playplaylist.qv?plid=CD1", {{"itunes", "playplaylist", kOtherReply}},
       {"itunes|playplaylist|CD1|x|itunes"}, Shape::NowPlaying, kOtherReply},
      {"PlayResults", "/playresults", {{"qvresults", "playresults", kOtherReply}}, {"qvresults|playresults|x"},
       Shape::NowPlaying, kOtherReply},
      {"ShowPlaylist",
       "/showplaylist.qv?plid=7%2001",
       {{"itunes", "showplaylist", listing + "Rock & Roll"}},
       {"itunes|showplaylist|7 01|x|itunes"},
       Shape::Reply,
       kListing1 + "<br>" + kListing2 + "<br>" +
           R"(<a href="/playplaylist.qv?plid=7%2001">Play all: Rock &amp; Roll</a><br>)"},
      {"PlaySong", "/playsong.qv?plid=7&tid=42", {{"itunes", "show", kShowReply}},
       {"itunes|playsong|7|42|itunes", kShow}, Shape::NowPlaying, kShowReply},
      {"BrowseGenreWithoutDatabase", "/browsegenre.qv?gid=3&startp=1", {}, {}, Shape::Reply, ""},
      {"BrowseArtistWithoutDatabase", "/browseartist.qv?aid=3&bygenre=false&startp=1", {}, {}, Shape::Reply, ""},
      {"ArtistBrowseWithoutDatabase", "/artistbrowse.qv?startp=1", {}, {}, Shape::Reply, ""},
      {"DoBrowseWithoutDatabase", "/dobrowse", {}, {}, Shape::Reply,
       "Sorry, you must use the SQL database to Browse<br>"},
      {"NoRoute", "/favicon.ico", {{"itunes", "show", kShowReply}}, {}, Shape::Greeting, {}},
  };
}

class RouteTest : public WebRemoteFixture, public ::testing::WithParamInterface<RouteCase> {};

// Every canned reply is set first; the calls are then compared in order, and the page is rebuilt
// around the moment of the response.
TEST_P(RouteTest, CallsThePlayerInOrderAndAnswersWithTheWholePage) {
  const RouteCase& c = GetParam();
  for (const Canned& canned : c.replies) player->setReply(canned.script, canned.command, canned.reply);
  const QByteArray response = get(c.target);
  EXPECT_EQ(player->calls(), c.calls);
  expectResponse(response, [&](const Moment& m) {
    // The greeting shape breaks out to the page holding only greeting and control bar.
    switch (c.shape) {
      case Shape::NowPlaying: return normalPage(nowPlayingTable(c.text), m);
      case Shape::Reply: return normalPage(c.text, m);
      case Shape::Preferences: return normalPage(window1.PrefsFormHTML, m);
      case Shape::Greeting: break;
    }
    return html(PlainResponse(greeting(m) + expected::kControlBar));
  });
  // No route may make the server log its exception message.
  EXPECT_EQ(qvtest::logMessages().filter("Quaverly Server: Exception!"), QStringList());
}

// Cases are named by their own name field.
INSTANTIATE_TEST_SUITE_P(WebRemote, RouteTest, ::testing::ValuesIn(routeCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using WebRemoteRoutes = WebRemoteFixture;

// For a path that matches no route, the first three log lines come in this order.
TEST_F(WebRemoteRoutes, ARequestWithoutRouteLogsThatNoCommandCame) {
  get("/nowhere");
  EXPECT_EQ(qvtest::logMessages().mid(0, 3),
            QStringList({"Client connected", "Received request", "No valid command received"}));
}

// The trailing ampersand makes the request fail: nothing is sent back, the player is never called,
// and the exception is logged right after the received line.
TEST_F(WebRemoteRoutes, AFailedRequestSendsNothingAndTheNextOneIsServed) {
  player->setReply("itunes", "show", kShowReply);
  EXPECT_EQ(get("/playplaylist.qv?plid=7&"), QByteArray());
  EXPECT_EQ(player->calls(), QStringList());
  EXPECT_EQ(qvtest::logMessages().mid(0, 3),
            QStringList({"Client connected", "Received request", "Quaverly Server: Exception!  Please restart"}));
  const QByteArray response = get("/show");
  // The failed request left the listener serving: /show answers in full, with exactly one show
  // call.
  expectResponse(response, [](const Moment& m) { return normalPage(nowPlayingTable(kShowReply), m); });
  EXPECT_EQ(player->calls(), QStringList({kShow}));
}

}  // namespace
