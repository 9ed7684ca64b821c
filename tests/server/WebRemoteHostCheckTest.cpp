// Requests meant for another site are refused: a foreign Host (DNS rebinding), or an
// Origin or Referer naming another host than the Host (cross-site forms, links and
// pictures). A request that changes something is also refused when the browser says it
// comes from another site (Sec-Fetch-Site), or when its Origin or Referer names another
// scheme or port of this host. The pictures stay open to other sites' pages; our own
// pages, bookmarks and scripts without those headers work as before.
#include <QHostInfo>

#include "WebRemoteFixture.h"
#include "app/ModMain.h"
#include "support/LogLines.h"
#include "support/TestSupport.h"

namespace {

// Reply the fake player gives to the "next" command; its fields are separated by "%@", and the
// first one, "A", is what the answered /next cases look for as the artist.
const char kShowReply[] = "A%@B%@C%@D%@1999%@0:01 / 1:00%@Library%@1%@%@";

// One request of the table and what should become of it: answered as usual when refusedBy is
// nullptr, otherwise refused by that header with refusedHost named in the page and the log line.
struct HostCase {
  const char* name;
  const char* target;
  const char* headers;       // "$machine" stands for this machine's host name
  const char* allowedHosts;  // the AllowedHosts setting
  const char* refusedBy;     // nullptr when answered as usual, else the refusing header
  const char* refusedHost;
  const char* method = "GET";
  const char* trustedProxies = "";  // the TrustedProxies setting; requests come from 127.0.0.1
};

// Google Test prints a parameter through this overload, found by argument lookup, so failures show
// only the case name instead of every field.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.name; }

// Answered cases first, then refused ones. Host names are compared without regard to case. Reads
// such as /show and the pictures stay answered under cross-site Sec-Fetch-Site or another port,
// while commands, settings, searches, login and logout are refused, same-site included.
const HostCase kCases[] = {
    {"NoHostHeader", "/next", "", "", nullptr, ""},
    {"LoopbackAddressWithPort", "/next", "Host: 127.0.0.1:8080\r\n", "", nullptr, ""},
    {"LanAddress", "/next", "Host: 192.168.1.20\r\n", "", nullptr, ""},
    {"IPv6Address", "/next", "Host: [::1]:8080\r\n", "", nullptr, ""},
    {"Localhost", "/next", "Host: LocalHost:8080\r\n", "", nullptr, ""},
    {"MachineName", "/next", "Host: $machine:8080\r\n", "", nullptr, ""},
    {"MachineNameDotLocal", "/next", "Host: $machine.local\r\n", "", nullptr, ""},
    {"AllowedName", "/next", "Host: Music.Home:8080\r\n", "remote.example, music.home", nullptr, ""},
    {"SameOrigin", "/next", "Host: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1:8080\r\n", "", nullptr, ""},
    {"SameReferer", "/next", "Host: music.home\r\nReferer: http://music.home/show\r\n", "music.home", nullptr, ""},
    {"ForeignOriginOnAPicture", "/images/title.png", "Host: 127.0.0.1\r\nOrigin: http://evil.example\r\n", "",
     nullptr, ""},
    {"ForeignRefererOnTheLogo", "/ilogo.gif", "Host: 127.0.0.1\r\nReferer: http://evil.example/\r\n", "", nullptr,
     ""},
    {"ForeignHost", "/next", "Host: evil.example\r\n", "", "Host", "evil.example"},
    {"ForeignHostWithPort", "/next", "Host: Evil.Example:8080\r\n", "music.home", "Host", "evil.example"},
    {"ForeignHostOnAPicture", "/images/title.png", "Host: evil.example\r\n", "", "Host", "evil.example"},
    {"ForeignOrigin", "/next", "Host: 127.0.0.1\r\nOrigin: http://evil.example\r\n", "", "Origin", "evil.example"},
    {"OpaqueOrigin", "/next", "Host: 127.0.0.1\r\nOrigin: null\r\n", "", "Origin", "null"},
    {"ForeignReferer", "/setprefs?webinterface=fancy",
     "Host: 127.0.0.1\r\nReferer: https://evil.example/page.html\r\n", "", "Referer", "evil.example"},
    {"AllowedNameAsForeignOrigin", "/next", "Host: 127.0.0.1\r\nOrigin: http://music.home\r\n", "music.home",
     "Origin", "music.home"},
    // What the browser says of where a request comes from: a page elsewhere that sends
    // no Referer (no-referrer) still says so.
    {"CrossSiteFetchOfACommand", "/repeatall", "Host: 127.0.0.1:8080\r\nSec-Fetch-Site: cross-site\r\n", "",
     "Sec-Fetch-Site", "cross-site"},
    {"SameSiteFetchOfACommand", "/shuffleon", "Host: 127.0.0.1:8080\r\nSec-Fetch-Site: Same-Site\r\n", "",
     "Sec-Fetch-Site", "same-site"},
    {"CrossSiteFetchOfSettings", "/setprefs?webinterface=fancy&reloaddbnow=reloaddbnow",
     "Host: 127.0.0.1:8080\r\nSec-Fetch-Site: cross-site\r\n", "", "Sec-Fetch-Site", "cross-site"},
    {"CrossSiteFetchOfASearch", "/search.qv?search=a&type=name&startp=1",
     "Host: 127.0.0.1:8080\r\nSec-Fetch-Site: cross-site\r\n", "", "Sec-Fetch-Site", "cross-site"},
    {"CrossSiteLogin", "/login", "Host: 127.0.0.1:8080\r\nSec-Fetch-Site: cross-site\r\nContent-Length: 0\r\n", "",
     "Sec-Fetch-Site", "cross-site", "POST"},
    {"CrossSiteLogout", "/logout", "Host: 127.0.0.1:8080\r\nSec-Fetch-Site: cross-site\r\n", "", "Sec-Fetch-Site",
     "cross-site"},
    {"SameOriginFetchOfACommand", "/next",
     "Host: 127.0.0.1:8080\r\nSec-Fetch-Site: same-origin\r\nReferer: http://127.0.0.1:8080/show\r\n", "", nullptr,
     ""},
    {"TypedOrBookmarkedCommand", "/next", "Host: 127.0.0.1:8080\r\nSec-Fetch-Site: none\r\n", "", nullptr, ""},
    {"CrossSiteFetchOfARead", "/show", "Host: 127.0.0.1:8080\r\nSec-Fetch-Site: cross-site\r\n", "", nullptr, ""},
    {"CrossSiteFetchOfAPicture", "/images/title.png", "Host: 127.0.0.1:8080\r\nSec-Fetch-Site: cross-site\r\n", "",
     nullptr, ""},
    // Another port or scheme of this host is another site, though the cookies are ours.
    {"AnotherPortAsReferer", "/shuffleon", "Host: 127.0.0.1:8080\r\nReferer: http://127.0.0.1:9999/x\r\n", "",
     "Referer", "http://127.0.0.1:9999"},
    {"AnotherPortAsOrigin", "/login",
     "Host: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1:9999\r\nContent-Length: 0\r\n", "", "Origin",
     "http://127.0.0.1:9999", "POST"},
    {"DefaultPortForAnotherPort", "/playsong.qv?plid=1&tid=2", "Host: 127.0.0.1:8080\r\nOrigin: http://127.0.0.1\r\n",
     "", "Origin", "http://127.0.0.1:80"},
    {"AnotherScheme", "/next", "Host: [::1]:8080\r\nOrigin: https://[::1]:8080\r\n", "", "Origin",
     "https://[::1]:8080"},
    {"DefaultPortSpelledOut", "/next", "Host: 127.0.0.1\r\nReferer: http://127.0.0.1:80/show\r\n", "", nullptr, ""},
    {"SamePortAndScheme", "/next", "Host: Music.Home:8080\r\nOrigin: http://music.home:8080\r\n", "music.home",
     nullptr, ""},
    {"AnotherPortOnARead", "/show", "Host: 127.0.0.1:8080\r\nReferer: http://127.0.0.1:9999/x\r\n", "", nullptr,
     ""},
    // Behind a trusted reverse proxy: the host and scheme the client asked the proxy for.
    {"ProxiedOrigin", "/next",
     "Host: 127.0.0.1:8080\r\nX-Forwarded-Host: home.example\r\nX-Forwarded-Proto: https\r\n"
     "Origin: https://home.example\r\n",
     "home.example", nullptr, "", "GET", "127.0.0.1"},
    {"ProxiedOriginStandardHeader", "/next",
     "Host: 127.0.0.1:8080\r\nForwarded: for=192.0.2.1;proto=https;host=home.example\r\n"
     "Referer: https://home.example/music/show\r\n",
     "home.example", nullptr, "", "GET", "127.0.0.0/8"},
    {"ProxiedHostNotAllowed", "/next",
     "Host: 127.0.0.1:8080\r\nX-Forwarded-Host: evil.example\r\nX-Forwarded-Proto: https\r\n", "home.example",
     "Host", "evil.example", "GET", "127.0.0.1"},
    {"ProxiedSchemeIsNotTheOrigins", "/next",
     "Host: 127.0.0.1:8080\r\nX-Forwarded-Host: home.example\r\nX-Forwarded-Proto: http\r\n"
     "Origin: https://home.example\r\n",
     "home.example", "Origin", "https://home.example:443", "GET", "127.0.0.1"},
    {"ForwardedHeadersFromAnUntrustedPeer", "/next",
     "Host: 127.0.0.1:8080\r\nX-Forwarded-Host: home.example\r\nX-Forwarded-Proto: https\r\n"
     "Origin: https://home.example\r\n",
     "home.example", "Origin", "home.example", "GET", "192.168.1.2"},
};

// Picks one of three refusal texts: the default names the other site, a Host refusal says how to
// allow the name, and a Sec-Fetch-Site refusal names no host because that header carries none.
QString refusalPage(const HostCase& c) {
  QString why = "<p>Quaverly does not answer requests sent by pages of another site (<b>" + QString(c.refusedHost) +
                "</b>).</p><p>Open Quaverly's own pages instead.</p>";
  if (QLatin1String(c.refusedBy) == "Host")
    why = "<p>Quaverly does not answer requests for the host name <b>" + QString(c.refusedHost) +
          "</b>.</p><p>To allow it, add it to <b>Allowed hosts</b> in Quaverly's Settings "
          "(names separated by commas).</p>";
  if (QLatin1String(c.refusedBy) == "Sec-Fetch-Site")
    why = "<p>Quaverly does not answer requests sent by pages of another site.</p>"
          "<p>Open Quaverly's own pages instead.</p>";
  return "<html><head><title>Quaverly</title></head><body>" + why + "</body></html>";
}

// Mirrors refusalPage in the log; an Origin or Referer refusal ends with the header's name, e.g.
// "Refused a request from another site, evil.example (Origin header)".
QString refusalLine(const HostCase& c) {
  if (QLatin1String(c.refusedBy) == "Host")
    return "Refused a request for the host name " + QString(c.refusedHost) + ": not an allowed host";
  if (QLatin1String(c.refusedBy) == "Sec-Fetch-Site")
    return "Refused a request from another site (Sec-Fetch-Site: " + QString(c.refusedHost) + ")";
  return "Refused a request from another site, " + QString(c.refusedHost) + " (" + c.refusedBy + " header)";
}

class HostCheckTest : public WebRemoteFixture, public ::testing::WithParamInterface<HostCase> {};

// Every row runs once and, when refused, must leave exactly one refusal line among the five log
// lines of a connection.
TEST_P(HostCheckTest, IsAnsweredOrRefusedWithOneLogLine) {
  const HostCase& c = GetParam();
  player->setReply("itunes", "next", kShowReply);
  // Both settings come from the case and are set before the request is sent, so the check runs
  // against this case's settings.
  modMain.AllowedHosts = c.allowedHosts;
  modMain.TrustedProxies = c.trustedProxies;
  // The local machine name is put in at run time, so "Host: $machine.local" becomes the running
  // machine's name followed by ".local".
  const QByteArray headers = QByteArray(c.headers).replace("$machine", QHostInfo::localHostName().toUtf8());
  // The blank line ends the header block; the POST rows carry their own "Content-Length: 0" in
  // their headers.
  const QByteArray response = request(QByteArray(c.method) + " " + c.target + " HTTP/1.1\r\n" + headers + "\r\n");

  if (c.refusedBy) {
    const QByteArray page = html(refusalPage(c));
    EXPECT_EQ(response, page);
    // The response can be read before the server logs its send and disconnect, so the test waits
    // for all five lines before comparing.
    ASSERT_TRUE(qvtest::waitUntil([] { return qvtest::logMessages().size() >= 5; }));
    // The send line must count exactly the refusal page's bytes with nothing left over, so the
    // refusal is the whole response.
    EXPECT_EQ(qvtest::logMessages(),
              QStringList({"Client connected", "Received request", refusalLine(c),
                           "Sending data. Sent:" + QString::number(page.size()) + " bytes.0 bytes left",
                           "Disconnected.  Session time 0 seconds"}));
    // A refused command reaches no player command, not even /next.
    EXPECT_EQ(player->calls(), QStringList());
    // Two refused rows target /setprefs?webinterface=fancy, so the fancy interface must not have
    // been switched on.
    EXPECT_FALSE(modMain.blfancy);
  } else if (QByteArray(c.target) == "/next") {
    // An answered /next shows the player's reply, with "A" as the artist.
    EXPECT_TRUE(response.contains("<td>Artist:</td><td>A</td>")) << response.left(300).constData();
  } else if (QByteArray(c.target).endsWith(".gif") || QByteArray(c.target).endsWith(".png")) {
    // Of the picture targets only /ilogo.gif has 'i' and 'l' after the slash, so it must be a GIF
    // and /images/title.png a PNG.
    EXPECT_TRUE(response.contains(c.target[1] == 'i' && c.target[2] == 'l' ? "Content-Type: image/gif"
                                                                             : "Content-Type: image/png"));
  } else {
    // The remaining answered rows are reads of /show: a normal HTML answer that carries no refusal
    // text.
    EXPECT_TRUE(response.startsWith("HTTP/1.1 200 OK\r\nServer: Quaverly\r\nContent-Type: text/html\r\n"));
    EXPECT_FALSE(response.contains("does not answer")) << response.left(300).constData();
  }
  // An answered case must not log a refusal either, so a request that was refused yet still
  // answered would fail here.
  if (!c.refusedBy) {
    for (const QString& line : qvtest::logMessages()) EXPECT_FALSE(line.startsWith("Refused")) << line.toStdString();
  }
}

// Tests are named after the case, e.g.
// Requests/HostCheckTest.IsAnsweredOrRefusedWithOneLogLine/ForeignHost, so one row can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Requests, HostCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
