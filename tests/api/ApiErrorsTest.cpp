// The API's refusals: each with its status code and a whole JSON error document.
#include <QJsonDocument>

#include "ApiFixture.h"
#include "app/ModMain.h"
#include "server/LoginThrottle.h"
#include "support/LogLines.h"

namespace {

// The exact error document the API is expected to send: one member, compact, so {"error":"No such
// call."} with no spaces.
QByteArray errorBody(const char* message) {
  return QJsonDocument(QJsonObject{{"error", QString::fromUtf8(message)}}).toJson(QJsonDocument::Compact);
}

// One request and the exact refusal expected for it: status, message, and any header line beyond
// the usual ones.
struct ErrorCase {
  const char* name;
  const char* method;
  const char* target;
  const char* headers;  // header lines after Host, each ending in CR LF; "@" stands for our own origin
  const char* body;
  int status;
  const char* message;
  const char* extraHeader;  // an expected header line beyond the usual ones, or empty
};

// Lets the test runner name a failing case by its name instead of dumping its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Headers for a well-formed command, the server's own origin and a JSON body, so each case using
// them fails only on what it varies.
const char kJson[] = "Origin: @\r\nContent-Type: application/json\r\n";

class ApiError : public ApiFixture, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ApiError, AnswersStatusAndMessage) {
  const ErrorCase& c = GetParam();
  // The scheme, address and port the server is reached at, which a command's Origin must name.
  const QByteArray own = "http://127.0.0.1:" + QByteArray::number(port);
  QByteArray raw = QByteArray(c.method) + " " + c.target + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                   QByteArray::number(port) + "\r\n" + QByteArray(c.headers).replace("@", own);
  // Only POST gets a Content-Length, counted in bytes: the body {} gives Content-Length: 2.
  if (QByteArray(c.method) == "POST") raw += "Content-Length: " + QByteArray::number(qstrlen(c.body)) + "\r\n";
  // The blank line ends the headers; a GET case's body is empty.
  const ApiReply reply = call(raw + "\r\n" + c.body);
  const QByteArray body = errorBody(c.message);
  // Status line, headers and body are compared as one text, so a missing or extra header fails the
  // case as well as a wrong message.
  EXPECT_EQ(reply.header + reply.body, apiHeader(c.status, body, c.extraHeader) + body);
  // A refused command changes nothing.
  EXPECT_EQ(playerSays("state"), "stopped%@50%@false%@off%@false%@");
}

// Longer search terms than 256 characters cost the loop in proportion to their length.
const std::string kTerm257 = std::string(257, 'r');
// One character over the 256 limit, so the boundary itself is refused.
const std::string kSearch257 = "/api/v1/search?q=" + kTerm257;
// 60000 characters, far over the limit: refused with the same message as 257, whether in the query
// or, below, in a JSON body.
const std::string kSearch60KB = "/api/v1/search?q=" + std::string(60000, 'r');
const std::string kPlayResults60KB = R"({"q": ")" + std::string(60000, 'r') + R"("})";
const char kTooLong[] = "The search term is too long: at most 256 characters.";

// Routing misses answer 404, wrong methods 405 with an Allow line, header refusals 403 or 415, bad
// bodies and fields 400, unknown ids 404, and browsing without the track database 409.
const ErrorCase kErrors[] = {
    {"UnknownCall", "GET", "/api/v1/nothing", "", "", 404, "No such call.", ""},
    {"PathMatchedExactly", "GET", "/api/v1/states", "", "", 404, "No such call.", ""},
    {"NoTrailingPart", "GET", "/api/v1/state/now", "", "", 404, "No such call.", ""},
    {"AnotherVersion", "GET", "/api/v2/state", "", "", 404, "No such call.", ""},
    {"PlaylistWithoutId", "GET", "/api/v1/playlist/", "", "", 404, "No such call.", ""},
    {"ReadByPost", "POST", "/api/v1/state", kJson, "{}", 405, "This call takes GET.", "Allow: GET\r\n"},
    {"CommandByGet", "GET", "/api/v1/volume?step=up", "", "", 405, "This call takes POST.", "Allow: POST\r\n"},
    {"LoginByGet", "GET", "/api/v1/login", "", "", 405, "This call takes POST.", "Allow: POST\r\n"},
    {"CommandWithoutOrigin", "POST", "/api/v1/volume", "Content-Type: application/json\r\n", R"({"step":"up"})",
     403, "A command needs an Origin header naming this host.", ""},
    {"CommandAsForm", "POST", "/api/v1/volume", "Origin: @\r\nContent-Type: application/x-www-form-urlencoded\r\n",
     "step=up", 415, "A command's body must be sent as application/json.", ""},
    {"CommandWithoutContentType", "POST", "/api/v1/volume", "Origin: @\r\n", R"({"step":"up"})", 415,
     "A command's body must be sent as application/json.", ""},
    {"BodyNotJson", "POST", "/api/v1/volume", kJson, "step=up", 400, "The body must be a JSON object.", ""},
    {"BodyAnArray", "POST", "/api/v1/volume", kJson, "[]", 400, "The body must be a JSON object.", ""},
    {"BodyEmpty", "POST", "/api/v1/mute", kJson, "", 400, "The body must be a JSON object.", ""},
    {"RepeatSometimes", "POST", "/api/v1/repeat", kJson, R"({"mode": "sometimes"})", 400,
     "mode must be \"off\", \"all\" or \"one\".", ""},
    {"RepeatNotText", "POST", "/api/v1/repeat", kJson, R"({"mode": 1})", 400, "mode must be \"off\", \"all\" or \"one\".",
     ""},
    {"VolumeAboveRange", "POST", "/api/v1/volume", kJson, R"({"level": 101})", 400,
     "level must be a whole number from 0 to 100.", ""},
    {"VolumeBelowRange", "POST", "/api/v1/volume", kJson, R"({"level": -1})", 400,
     "level must be a whole number from 0 to 100.", ""},
    {"VolumeFraction", "POST", "/api/v1/volume", kJson, R"({"level": 3.5})", 400,
     "level must be a whole number from 0 to 100.", ""},
    {"VolumeLevelAsText", "POST", "/api/v1/volume", kJson, R"({"level": "30"})", 400,
     "level must be a whole number from 0 to 100.", ""},
    {"VolumeSideways", "POST", "/api/v1/volume", kJson, R"({"step": "sideways"})", 400,
     "step must be \"up\" or \"down\".", ""},
    {"VolumeNeither", "POST", "/api/v1/volume", kJson, "{}", 400,
     "Give either step (\"up\" or \"down\") or level (0 to 100).", ""},
    {"VolumeBoth", "POST", "/api/v1/volume", kJson, R"({"step": "up", "level": 30})", 400,
     "Give either step (\"up\" or \"down\") or level (0 to 100).", ""},
    {"ShuffleNotBoolean", "POST", "/api/v1/shuffle", kJson, R"({"on": "yes"})", 400, "on must be true or false.", ""},
    {"PlayWithoutTracks", "POST", "/api/v1/play", kJson, "{}", 400,
     "Name the tracks with one of track, tracks, album, artist, playlist or search.", ""},
    {"PlayNumberPlaylist", "POST", "/api/v1/play", kJson, R"({"playlist": 7})", 400,
     "playlist must be a playlist's id.", ""},
    {"PlayTrackNotText", "POST", "/api/v1/play", kJson, R"({"playlist": "7", "track": 303})", 400,
     "track must be a track's id.", ""},
    {"PlayUnknownPlaylist", "POST", "/api/v1/play", kJson, R"({"playlist": "999"})", 404, "No such playlist.", ""},
    {"PlayResultsEmptyTerm", "POST", "/api/v1/playresults", kJson, R"({"q": " "})", 400, "Empty search term.", ""},
    {"PlayResultsBadType", "POST", "/api/v1/playresults", kJson, R"({"q": "rain", "type": "year"})", 400,
     "type must be \"all\", \"song\", \"artist\", \"album\" or \"genre\".", ""},
    {"SearchWithoutTerm", "GET", "/api/v1/search", "", "", 400, "Empty search term.", ""},
    {"SearchEmptyTerm", "GET", "/api/v1/search?q=", "", "", 400, "Empty search term.", ""},
    {"SearchTermOf257Characters", "GET", kSearch257.c_str(), "", "", 400, kTooLong, ""},
    {"SearchTermOf60KB", "GET", kSearch60KB.c_str(), "", "", 400, kTooLong, ""},
    {"PlayResultsTermOf60KB", "POST", "/api/v1/playresults", kJson, kPlayResults60KB.c_str(), 400, kTooLong, ""},
    {"SearchBadType", "GET", "/api/v1/search?q=rain&type=year", "", "", 400,
     "type must be \"all\", \"song\", \"artist\", \"album\" or \"genre\".", ""},
    {"SearchPageZero", "GET", "/api/v1/search?q=rain&page=0", "", "", 400, "page must be a whole number from 1.", ""},
    {"SearchPageNotANumber", "GET", "/api/v1/search?q=rain&page=two", "", "", 400,
     "page must be a whole number from 1.", ""},
    {"UnknownPlaylist", "GET", "/api/v1/playlist/999", "", "", 404, "No such playlist.", ""},
    {"BrowseWithoutDatabase", "GET", "/api/v1/browse/genres", "", "", 409, "Browsing needs the track database.", ""},
    {"ArtistsWithoutDatabase", "GET", "/api/v1/browse/artists?genre=Fado", "", "", 409,
     "Browsing needs the track database.", ""},
    {"ArtistWithoutDatabase", "GET", "/api/v1/browse/artist/1", "", "", 409, "Browsing needs the track database.",
     ""},
};

// Each case's name becomes the test's suffix, as in
// Api/ApiError.AnswersStatusAndMessage/UnknownCall.
INSTANTIATE_TEST_SUITE_P(Api, ApiError, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// Requests from another site or for another host name: refused by the host check, in
// JSON, with its log line.
struct RefusalCase {
  // request is the whole raw request, Host line included; logLine is the message the refusal must
  // log.
  const char* name;
  const char* request;
  const char* logLine;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ApiRefusal : public ApiFixture, public ::testing::WithParamInterface<RefusalCase> {};

// Every kind of refusal gets the same 403 body; only the log line tells which check refused.
TEST_P(ApiRefusal, IsAJsonForbidden) {
  const ApiReply reply = call(GetParam().request);
  const QByteArray body =
      errorBody("Quaverly does not answer requests for another host or from another site.");
  EXPECT_EQ(reply.header + reply.body, apiHeader(403, body) + body);
  // On failure the expected log line is printed with the assertion.
  EXPECT_TRUE(qvtest::logMessages().contains(GetParam().logLine)) << GetParam().logLine;
  // The player's state line must be the same as in ApiError, so a refused request changed nothing.
  EXPECT_EQ(playerSays("state"), "stopped%@50%@false%@off%@false%@");
}

// The cases cover Origin and Referer from another site, a foreign Host, another port or scheme of
// this machine, and Sec-Fetch-Site values other than same-origin.
const RefusalCase kRefusals[] = {
    {"CrossSitePost",
     "POST /api/v1/next HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://evil.example\r\n"
     "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
     "Refused a request from another site, evil.example (Origin header)"},
    {"CrossSiteReferer",
     "POST /api/v1/next HTTP/1.1\r\nHost: 127.0.0.1\r\nReferer: http://evil.example/page\r\n"
     "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
     "Refused a request from another site, evil.example (Referer header)"},
    {"CrossSiteRead", "GET /api/v1/state HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://evil.example\r\n\r\n",
     "Refused a request from another site, evil.example (Origin header)"},
    // Words of a picture request elsewhere in it do not open the API to other sites.
    {"CrossSiteNamingAPicture",
     "POST /api/v1/next HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: http://evil.example\r\n"
     "X-Note: GET /wbfittemp.png\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
     "Refused a request from another site, evil.example (Origin header)"},
    {"ForeignHost", "GET /api/v1/state HTTP/1.1\r\nHost: rebound.example\r\n\r\n",
     "Refused a request for the host name rebound.example: not an allowed host"},
    // A page of this machine on another port: its Origin names this host, not this origin.
    {"AnotherPort",
     "POST /api/v1/shuffle HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1:9999\r\n"
     "Content-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"on\":true}",
     "Refused a request from another site, http://127.0.0.1:9999 (Origin header)"},
    {"AnotherScheme",
     "POST /api/v1/shuffle HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nOrigin: https://127.0.0.1:8080\r\n"
     "Content-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"on\":true}",
     "Refused a request from another site, https://127.0.0.1:8080 (Origin header)"},
    {"SameSiteFetch",
     "POST /api/v1/shuffle HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1:8080\r\n"
     "Sec-Fetch-Site: same-site\r\nContent-Type: application/json\r\nContent-Length: 11\r\n\r\n{\"on\":true}",
     "Refused a request from another site (Sec-Fetch-Site: same-site)"},
    {"CrossSiteLogin",
     "POST /api/v1/login HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1:8080\r\n"
     "Sec-Fetch-Site: cross-site\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}",
     "Refused a request from another site (Sec-Fetch-Site: cross-site)"},
};

// Named by the case field, as for ApiError.
INSTANTIATE_TEST_SUITE_P(Api, ApiRefusal, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The fake player stands in: these look only at the gate.
class ApiLogin : public ApiFixture {
 protected:
  // Calls WebRemoteFixture's SetUp directly rather than ApiFixture's, then sets a password so the
  // login gate applies to every test below.
  void SetUp() override {
    WebRemoteFixture::SetUp();
    modMain.password = "Secret";
  }
  ApiReply logIn(const char* password) {
    // The password is sent as a JSON object's only member.
    return post("/api/v1/login", QJsonDocument(QJsonObject{{"password", password}}).toJson());
  }
  // The session cookie an answer sets, as a request's Cookie line.
  static QByteArray cookieOf(const ApiReply& reply) {
    // No Set-Cookie line gives an empty result, which the tests read as no session.
    const qsizetype at = reply.header.indexOf("Set-Cookie: qvsession=");
    if (at < 0) return {};
    // "Set-Cookie: " is 12 characters, so mid starts at qvsession= and stops before the first
    // semicolon: "Set-Cookie: qvsession=ab; Path=/" gives "Cookie: qvsession=ab\r\n".
    return "Cookie: " + reply.header.mid(at + 12, reply.header.indexOf(';', at) - at - 12) + "\r\n";
  }
};

// Even an unknown call answers 401 rather than 404: without a session, no path reaches routing.
TEST_F(ApiLogin, EveryCallButLoginNeedsTheSession) {
  const QByteArray body = errorBody("Please log in.");
  for (const char* target : {"/api/v1/state", "/api/v1/nothing", "/api/v1/playlists"}) {
    const ApiReply reply = get(target);
    EXPECT_EQ(reply.header + reply.body, apiHeader(401, body) + body) << target;
  }
  EXPECT_EQ(post("/api/v1/next").status, 401);
  // No request without a session reached the player.
  EXPECT_EQ(player->calls(), QStringList());
}

TEST_F(ApiLogin, TheRightPasswordOpensASessionForApiAndPages) {
  // A password that only contains the right one is still wrong.
  EXPECT_EQ(logIn("Secrets").body, errorBody("Wrong password."));
  // Accepted with surrounding spaces and a lower-case s against the stored "Secret".
  const ApiReply reply = logIn("  secret ");
  EXPECT_EQ(reply.body, R"({"ok":true})");
  const QByteArray cookie = cookieOf(reply);
  ASSERT_FALSE(cookie.isEmpty()) << reply.header.constData();
  // Max-Age 2592000 seconds is 30 days, at 86400 seconds a day.
  EXPECT_TRUE(reply.header.contains("; Path=/; Max-Age=2592000; HttpOnly; SameSite=Strict\r\n"));
  EXPECT_EQ(get("/api/v1/state", cookie).status, 200);
  // The pages take the same session.
  EXPECT_FALSE(WebRemoteFixture::get("/show", cookie).contains("password"));
}

TEST_F(ApiLogin, APagesLoginCountsForTheApi) {
  // Logs in through the pages' own form rather than the API.
  const QByteArray page = postLogin("Secret");
  const qsizetype at = page.indexOf("qvsession=");
  ASSERT_GE(at, 0);
  // at already points at qvsession=, so unlike cookieOf no offset is skipped.
  const QByteArray cookie = "Cookie: " + page.mid(at, page.indexOf(';', at) - at) + "\r\n";
  EXPECT_EQ(get("/api/v1/state", cookie).status, 200);
}

TEST_F(ApiLogin, FiveFailuresPauseLoginsFromThatAddress) {
  // Five wrong passwords in a row, each answered 401.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(logIn("guess").status, 401) << i;
  // The sixth try fails even with the right password, because the address is paused.
  const ApiReply paused = logIn("Secret");
  const QByteArray body = errorBody("Too many failed logins. Try again in a minute.");
  EXPECT_EQ(paused.header + paused.body, apiHeader(429, body) + body);
  EXPECT_TRUE(qvtest::logMessages().contains("5 failed logins from 127.0.0.1: its logins are not checked for the next 60 seconds"));
  // The pages share the pause.
  EXPECT_FALSE(postLogin("Secret").contains("Set-Cookie"));
}

// After failures from many addresses, a check right after another waits its turn.
TEST_F(ApiLogin, ManyFailuresFromAnywhereSpaceTheChecks) {
  // now is captured by reference, so advancing it below moves the throttle's clock without
  // waiting.
  LoginThrottle::Clock::time_point now = LoginThrottle::Clock::now();
  core->handler.loginThrottle().setClock([&] { return now; });
  // Each address fails once, so every one is still allowed when checked, yet together they reach
  // the server-wide count.
  for (int host = 1; host <= LoginThrottle::kMaxFailuresEverywhere; ++host) {
    const QString address = "10.0.0." + QString::number(host);
    ASSERT_EQ(core->handler.loginThrottle().check(address), LoginThrottle::Check::Allowed);
    core->handler.loginThrottle().recordFailure(address);
  }
  const ApiReply spaced = logIn("Secret");
  const QByteArray body = errorBody("Too many failed logins on this server. Try again in a second.");
  EXPECT_EQ(spaced.header + spaced.body, apiHeader(429, body) + body);
  // Once the spacing has passed, the same login gets a session.
  now += LoginThrottle::kSpacing;
  EXPECT_FALSE(cookieOf(logIn("Secret")).isEmpty());
}

// A logout ends this browser's session on the API and the pages, and nobody else's.
TEST_F(ApiLogin, ALogoutEndsThatSessionOnly) {
  // Two logins give two separate sessions, one cookie each.
  const QByteArray phone = cookieOf(logIn("Secret"));
  const QByteArray laptop = cookieOf(logIn("Secret"));
  // Only the phone's cookie is sent with the logout.
  const ApiReply reply = post("/api/v1/logout", "{}", phone);
  const QByteArray body = R"({"ok":true})";
  // The answer clears the browser's cookie with an empty value and Max-Age 0.
  EXPECT_EQ(reply.header + reply.body,
            apiHeader(200, body, "Set-Cookie: qvsession=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict\r\n") + body);
  EXPECT_EQ(get("/api/v1/state", phone).status, 401);
  // Without the session the page shows no track details, so no Artist row appears.
  EXPECT_FALSE(WebRemoteFixture::get("/show", phone).contains("<td>Artist:"));
  // The other session is untouched.
  EXPECT_EQ(get("/api/v1/state", laptop).status, 200);
  EXPECT_EQ(post("/api/v1/logout").status, 200) << "without a session there is nothing to end";
}

TEST_F(ApiLogin, LoginChecksItsBody) {
  // A password that is not text gets its own 400 message.
  EXPECT_EQ(post("/api/v1/login", R"({"password": 5})").body, errorBody("password must be a text."));
  // Without an Origin header, login is refused with 403 like any other POST.
  EXPECT_EQ(postRaw("/api/v1/login", "Content-Type: application/json\r\n", R"({"password":"Secret"})").status, 403);
}

// With the password cleared, login is not needed at all.
TEST_F(ApiLogin, WithoutAPasswordLoginSetsNoCookie) {
  modMain.password.clear();
  const ApiReply reply = logIn("anything");
  const QByteArray body = R"({"ok":true})";
  // The header is compared exactly with no extra line, so the answer carries no Set-Cookie.
  EXPECT_EQ(reply.header + reply.body, apiHeader(200, body) + body);
}

}  // namespace
