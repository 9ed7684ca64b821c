// The now-playing page in each of the six styles, the poll, and what the page makes of
// unusual player replies: empty, short, with markup characters, accents and CJK text.
#include <QFile>
#include <QXmlStreamReader>
#include <functional>

#include "ExpectedText.h"
#include "WebRemoteFixture.h"
#include "app/ModMain.h"
#include "app/ServerWindowState.h"
#include "db/DatabaseOperations.h"
#include "db/LibraryImport.h"
#include "db/QueryConnection.h"
#include "pages/Handheld.h"
#include "pages/LoginAndControlBar.h"
#include "pages/PageWrappers.h"
#include "support/LogLines.h"
#include "support/TestSupport.h"

namespace {

// Nine page-ready fields of one now-playing reply; the last names the art file the parameterised
// test writes, so a page with art can link to it.
const QStringList kFields = {"Ana Example", "First Song", "Blue Album", "Jazz", "1999",
                             "1:02 / 3:04", "Library",    "2001",       "wbfittemp.png"};
// A whole header line, CRLF included, passed to get() so the request claims to come from MSIE 5.5.
const QByteArray kIE5Agent = "User-Agent: Mozilla/4.0 (compatible; MSIE 5.5; Windows 98)\r\n";

// Each field is followed by the separator, the last one too: {"a", "b"} becomes "a%@b%@", sent as
// UTF-8.
QByteArray reply(const QStringList& fields) { return (fields.join("%@") + "%@").toUtf8(); }

// Expected fancy page: the body sits between window1's top and bottom pieces, framed by the title
// image, the 512-wide middle table and the control-bar image map.
QString fancyFrame(const QString& body) {
  return window1.topHTML + "\r\n<div align=\"left\"><img src=\"/images/title.png\"></div>" + window1.topHTML2 +
         "\r\n<table width=\"512\" border=\"0\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\" "
         "background=\"/images/middle.png\">" +
         window1.topHTML3 + body + window1.bottomHTML +
         "\r\n<td style=\"height:64; width:512; \" align=\"center\"><img src=\"/images/middle_bar.png\" "
         "border=\"0\" usemap=\"#MapMap\">" +
         window1.bottomHTML2;
}

// Expected XML response: a fixed status line and text/xml headers, then the UTF-8 declaration and
// the body, all encoded as UTF-8.
QByteArray xmlResponse(const QString& body) {
  return "HTTP/1.1 200 OK\r\nServer: Quaverly\r\nContent-Type: text/xml\r\n\r\n" +
         ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body).toUtf8();
}

// All six flags are cleared first, so a style left on by an earlier step or test cannot take
// precedence over the given one.
void useOnlyStyle(bool ModMain::*style) {
  for (bool ModMain::*flag : {&ModMain::blPlain, &ModMain::blfancy, &ModMain::blPDA, &ModMain::blSimpleHTML,
                              &ModMain::blTextOnly, &ModMain::blXML})
    modMain.*flag = false;
  modMain.*style = true;
}

struct StyleCase {
  const char* name;
  bool ModMain::*flag;
  // The whole response for a now-playing reply with these (page-ready) fields.
  std::function<QByteArray(const QStringList& fields, const QString& artCell, const Moment& m)> page;
};

// Only the normal style uses both the art cell and the moment; fancy uses the art cell in a
// 100%-wide table, and the other four styles ignore both.
QByteArray normalStyle(const QStringList& f, const QString& art, const Moment& m) {
  return normalPage(expected::normalTable(f, " ", art), m);
}
QByteArray fancyStyle(const QStringList& f, const QString& art, const Moment&) {
  return html(fancyFrame(expected::normalTable(f, " width=\"100%\"", art)));
}
QByteArray handheldStyle(const QStringList& f, const QString&, const Moment&) {
  return html(PDAResponse(expected::handheldTable(f) + expected::handheldControlBar()));
}
QByteArray simpleStyle(const QStringList& f, const QString&, const Moment&) {
  return html(SimpleHTMLResponse(expected::simpleTable(f)));
}
QByteArray textStyle(const QStringList& f, const QString&, const Moment&) { return html(expected::justText(f)); }
QByteArray xmlStyle(const QStringList& f, const QString&, const Moment&) {
  return xmlResponse(expected::xmlInfo(f));
}

const StyleCase kStyles[] = {
    {"Normal", &ModMain::blPlain, normalStyle},         {"Fancy", &ModMain::blfancy, fancyStyle},
    {"Handheld", &ModMain::blPDA, handheldStyle},       {"SimpleHTML", &ModMain::blSimpleHTML, simpleStyle},
    {"TextOnly", &ModMain::blTextOnly, textStyle},      {"XML", &ModMain::blXML, xmlStyle},
};

struct NowPlayingCase {
  StyleCase style;
  bool art;
  bool ie5;
};

void PrintTo(const NowPlayingCase& c, std::ostream* os) {
  *os << c.style.name << (c.art ? " with art" : "") << (c.ie5 ? " for MSIE 5" : "");
}

class NowPlayingStyleTest : public WebRemoteFixture, public ::testing::WithParamInterface<NowPlayingCase> {};

TEST_P(NowPlayingStyleTest, ShowsTheTrackInTheWholePageOfItsStyle) {
  const NowPlayingCase& c = GetParam();
  useOnlyStyle(c.style.flag);
  modMain.blDisplayArt = c.art;
  qvtest::writeFile(albumArtPath("wbfittemp.png"), "png bytes");
  player->setReply("itunes", "show", reply(kFields));
  const QByteArray response = get("/show", c.ie5 ? kIE5Agent : QByteArray());
  window1.isIE5 = c.ie5;
  expectResponse(response, [&](const Moment& m) {
    // With art the cell is a 170 by 170 image whose ts query carries the moment's stamp; without
    // art it is a non-breaking space.
    const QString artCell =
        c.art ? "<img height=170 width=170 src=\"/wbfittemp.png?ts=" + m.stamp + "\">" : QStringLiteral("&nbsp;");
    return c.style.page(kFields, artCell, m);
  });
}

// Six styles times art off and on times IE5 off and on gives 24 cases.
std::vector<NowPlayingCase> nowPlayingCases() {
  std::vector<NowPlayingCase> cases;
  for (const StyleCase& style : kStyles)
    for (const bool art : {false, true})
      for (const bool ie5 : {false, true}) cases.push_back({style, art, ie5});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(SixStyles, NowPlayingStyleTest, ::testing::ValuesIn(nowPlayingCases()),
                         [](const auto& info) {
                           const NowPlayingCase& c = info.param;
                           return std::string(c.style.name) + (c.art ? "WithArt" : "") + (c.ie5 ? "ForIE5" : "");
                         });

using WebRemotePages = WebRemoteFixture;

// In the normal style the poll is the fields as bare text plus a POLL OK line, and it costs
// exactly one show call.
TEST_F(WebRemotePages, ThePollInTheNormalStyleIsTheTextAndPollOkAlone) {
  player->setReply("itunes", "show", reply(kFields));
  EXPECT_EQ(get("/poll"), html(expected::justText(kFields) + "\r\nPOLL OK"));
  EXPECT_EQ(player->calls(), QStringList({"itunes|show|x|x|itunes"}));
}

TEST_F(WebRemotePages, ThePollInTheFancyStyleIsWrappedInTheFrame) {
  useOnlyStyle(&ModMain::blfancy);
  player->setReply("itunes", "show", reply(kFields));
  EXPECT_EQ(get("/poll"), html(fancyFrame(expected::justText(kFields) + "\r\nPOLL OK")));
}

// A reply with text but no separator still counts as a good poll; only an empty one is judged bad.
TEST_F(WebRemotePages, ThePollJudgesAReplyWithoutFields) {
  player->setReply("itunes", "show", "NOT PLAYING.  Please click play/pause.");
  EXPECT_EQ(get("/poll"), html(QStringLiteral("POLL OK")));
  player->setReply("itunes", "show", "");
  EXPECT_EQ(get("/poll"), html(QStringLiteral("BAD POLL")));
}

// With no reply set the player answers with nothing: a red retry message in the normal style, the
// same words bare in text-only, here for /next.
TEST_F(WebRemotePages, AnEmptyReplyAsksToTryAgain) {
  const QByteArray normal = get("/show");
  expectResponse(normal, [](const Moment& m) {
    return normalPage("<font color=red>Sorry, please try again!</font>", m);
  });
  useOnlyStyle(&ModMain::blTextOnly);
  EXPECT_EQ(get("/next"), html(QStringLiteral("Sorry, please try again!")));
}

// Without the separator the whole reply is shown as a message instead of a table.
TEST_F(WebRemotePages, AReplyWithoutSeparatorIsShownAsAMessage) {
  player->setReply("itunes", "show", "Not playing.  Please click play/pause.");
  const QByteArray response = get("/show");
  expectResponse(response, [](const Moment& m) { return normalPage("Not playing.  Please click play/pause.", m); });
}

// The eight shown fields pad the missing ones as empty; art display is on, yet the art cell stays
// a space because no art field came. No exception may be logged.
TEST_F(WebRemotePages, AReplyWithTooFewFieldsShowsTheMissingOnesEmpty) {
  modMain.blDisplayArt = true;
  player->setReply("itunes", "show", "Solo Artist%@Only Title");
  const QStringList shown = {"Solo Artist", "Only Title", "", "", "", "", "", ""};
  const QByteArray normal = get("/show");
  expectResponse(normal, [&](const Moment& m) { return normalStyle(shown, "&nbsp;", m); });
  useOnlyStyle(&ModMain::blPDA);
  EXPECT_EQ(get("/show"), handheldStyle(shown, {}, {}));
  EXPECT_EQ(qvtest::logMessages().filter("Exception"), QStringList());
}

TEST_F(WebRemotePages, MarkupCharactersInATitleShowAsText) {
  QStringList raw = kFields;
  raw[1] = "Rock & Roll <3 \"Live\"";
  player->setReply("itunes", "show", reply(raw));
  QStringList shown = kFields;
  shown[1] = "Rock &amp; Roll &lt;3 &quot;Live&quot;";
  const QByteArray normal = get("/show");
  expectResponse(normal, [&](const Moment& m) { return normalStyle(shown, "&nbsp;", m); });

  useOnlyStyle(&ModMain::blXML);
  const QByteArray response = get("/show");
  // The body starts after the first blank line; the 4 skips the CRLF CRLF itself.
  const qsizetype bodyAt = response.indexOf("\r\n\r\n") + 4;
  QXmlStreamReader xml(response.mid(bodyAt));
  QString title;
  // Reads until the end or the first error; readElementText unescapes, so equality with the raw
  // title shows the XML escaping round-trips.
  while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd())
    if (xml.isStartElement() && xml.name() == QLatin1String("qvTitle")) title = xml.readElementText();
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_EQ(title, raw[1]);
}

TEST_F(WebRemotePages, AccentsAndCjkTextAreCountedInBytesAsSent) {
  QStringList raw = kFields;
  raw[0] = QString::fromUtf8("Beyonc\u00e9 M\u00fcller");
  raw[1] = QString::fromUtf8("\u591c\u306e\u6b4c");
  player->setReply("itunes", "show", reply(raw));
  QStringList shown = raw;
  // The CJK title goes out as decimal character references, 22812, 12398 and 27468 for U+591C,
  // U+306E and U+6B4C, while the accented artist stays as it is.
  shown[1] = "&#22812;&#12398;&#27468;";
  const QByteArray normal = get("/show");
  expectResponse(normal, [&](const Moment& m) {
    // The normal page is compared as Latin-1 bytes: accents fit there as single bytes, so only the
    // CJK characters need references.
    return html(PlainResponse(greeting(m) + expected::normalTable(shown, " ", "&nbsp;") + "<br><br>" +
                              expected::kControlBar)
                    .toLatin1());
  });
  // The accented letters go out as the single bytes 0xE9 and 0xFC, not as UTF-8 pairs.
  EXPECT_TRUE(normal.contains("<td>Beyonc\xe9 M\xfcller</td>"));

  useOnlyStyle(&ModMain::blXML);
  EXPECT_EQ(get("/show"), xmlResponse(expected::xmlInfo(raw)));
}

// A playlist whose name holds markup and the reply separator, with a track whose title
// holds the separator too: from a script of one's own that sends the name as it is,
// and from the track database (tests/fixtures/library/hostile_names.xml). Every part
// shows as text in each HTML style.
struct HostileCase {
  StyleCase style;
  bool database;
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.style.name << (c.database ? " database" : ""); }

class HostilePlaylistTest : public WebRemoteFixture, public ::testing::WithParamInterface<HostileCase> {
 protected:
  // Drops the database and the load flag so a database case leaves nothing behind for the next
  // test.
  void TearDown() override {
    modMain.idb.reset();
    modMain.loadcomplete = false;
    WebRemoteFixture::TearDown();
  }
};

// Holds markup, the reply separator and a double quote, each of which must come out as text.
const QString kHostileName = QStringLiteral("<img src=x onerror=alert('pl')>%@evil\"name");

TEST_P(HostilePlaylistTest, ShowsTheWholeNameAsText) {
  const HostileCase& c = GetParam();
  QString listing;
  if (c.database) {
    QFile::remove(db::databasePath());
    modMain.itunesfile = QStringLiteral(QV_SOURCE_DIR "/tests/fixtures/library/hostile_names.xml");
    modMain.blUseDB = true;
    DBLoad();
    // The import runs in the background; the test waits up to 60 seconds for it to end and then
    // requires a completed load.
    ASSERT_TRUE(qvtest::waitUntil([] { return !db::importRunning(); }, 60000));
    ASSERT_TRUE(modMain.loadcomplete);
    player->setReply("itunes", "currentsongid", "");
    // From the database the separator in the track title shows as &#37;@, 37 being the code of the
    // percent sign, while in the playlist name it stays %@; tags and quotes are escaped either
    // way.
    listing = "<a href=\"/playsong.qv?plid=5&tid=1\">&lt;b&gt;Bold&lt;/b&gt; - Split&#37;@Track</a><br><br>"
              "<a href=\"/playplaylist.qv?plid=5\">Play all: &lt;img src=x onerror=alert(&#39;pl&#39;)&gt;%@"
              "evil&quot;name</a><br>";
  } else {
    // From the player the separator inside the name splits it: the markup before it becomes a
    // listing line of its own, and only evil"name follows Play all as the playlist name.
    player->setReply("itunes", "showplaylist",
                     ("<a href=\"/playsong.qv?plid=5&tid=1\">Ana - One</a>%@" + kHostileName).toUtf8());
    listing = "<a href=\"/playsong.qv?plid=5&tid=1\">Ana - One</a><br>"
              "&lt;img src=x onerror=alert(&#39;pl&#39;)&gt;<br>"
              "<a href=\"/playplaylist.qv?plid=5\">Play all: evil&quot;name</a><br>";
  }
  useOnlyStyle(c.style.flag);
  if (modMain.blfancy) listing += "<br>";
  const QString bar = ControlBar();
  const QByteArray response = get("/showplaylist.qv?plid=5");
  expectResponse(response, [&](const Moment& m) {
    // Exactly one flag is set, so one branch applies; text-only falls through to the bare listing.
    if (modMain.blPlain) return html(PlainResponse(greeting(m) + listing + "<br><br>" + bar));
    if (modMain.blfancy) return html(fancyFrame(listing));
    if (modMain.blPDA) return html(PDAResponse(listing + bar));
    if (modMain.blSimpleHTML) return html(SimpleHTMLResponse(listing));
    return html(listing);
  });
  EXPECT_FALSE(response.contains("<img src=x"));
}

// The XML style is left out, giving five HTML styles times two sources, ten cases.
std::vector<HostileCase> hostileCases() {
  std::vector<HostileCase> cases;
  for (const StyleCase& style : kStyles)
    if (style.flag != &ModMain::blXML)
      for (const bool database : {false, true}) cases.push_back({style, database});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(HtmlStyles, HostilePlaylistTest, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) {
                           return std::string(info.param.style.name) + (info.param.database ? "Database" : "Player");
                         });

}  // namespace
