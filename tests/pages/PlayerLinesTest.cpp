// A player's listing lines and playlist entries: the contract's shapes pass as they are;
// anything else a script sends shows as text.
#include "pages/PlayerLines.h"

#include <gtest/gtest.h>

#include "PageTestText.h"

namespace {

// Shared by both suites below. A null shown means the output must equal the input.
struct LineCase {
  const char* name;
  const char* line;
  const char* shown;  // nullptr: as it is
};

// Prints only the name, which also serves as the generated test name.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class ListingLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ListingLine, PassesOrShowsAsText) {
  const LineCase& c = GetParam();
  // The existing text must survive: appendListingLine adds to out rather than replacing it.
  QString out = "before ";
  pages::appendListingLine(out, QString::fromUtf8(c.line));
  EXPECT_EQ(out, "before " + QString::fromUtf8(c.shown ? c.shown : c.line));
}

// Only a single playsong.qv link passes as it is: optionally class="hilite", with an already
// escaped or empty label, plus the empty line. Anything else is entity-escaped whole, including
// the & inside its address. That covers an extra attribute, a blank in the address, markup in the
// label, another address, a missing </a> or text after the link.
INSTANTIATE_TEST_SUITE_P(
    Lines, ListingLine,
    ::testing::Values(
        LineCase{"PlayerLine", R"~(<a href="/playsong.qv?plid=7%2001&tid=5">Ana &amp; Bo - It&#39;s &lt;3</a>)~", nullptr},
        LineCase{"DatabaseLineMarked", R"~(<a class="hilite" href="/playsong.qv?plid=7&tid=5">A - T</a>)~", nullptr},
        LineCase{"EmptyLabel", R"~(<a href="/playsong.qv?plid=7&tid=5"></a>)~", nullptr},
        LineCase{"Empty", "", nullptr},
        LineCase{"Picture", "<img src=x onerror=alert('pl')>", "&lt;img src=x onerror=alert(&#39;pl&#39;)&gt;"},
        LineCase{"Text", "Rock & Roll", "Rock &amp; Roll"},
        LineCase{"AttributeAdded", R"~(<a href="/playsong.qv?plid=7&tid=5" onmouseover="x()">A</a>)~",
                 "&lt;a href=&quot;/playsong.qv?plid=7&amp;tid=5&quot; onmouseover=&quot;x()&quot;&gt;A&lt;/a&gt;"},
        LineCase{"BlankInAddress", R"~(<a href="/playsong.qv?plid=7 x=y&tid=5">A</a>)~",
                 "&lt;a href=&quot;/playsong.qv?plid=7 x=y&amp;tid=5&quot;&gt;A&lt;/a&gt;"},
        LineCase{"MarkupInLabel", R"~(<a href="/playsong.qv?plid=7&tid=5">A<script>x()</script></a>)~",
                 "&lt;a href=&quot;/playsong.qv?plid=7&amp;tid=5&quot;&gt;A&lt;script&gt;x()&lt;/script&gt;&lt;/a&gt;"},
        LineCase{"OtherAddress", R"~(<a href="javascript:x()">A</a>)~",
                 "&lt;a href=&quot;javascript:x()&quot;&gt;A&lt;/a&gt;"},
        LineCase{"Unclosed", R"~(<a href="/playsong.qv?plid=7&tid=5">A)~",
                 "&lt;a href=&quot;/playsong.qv?plid=7&amp;tid=5&quot;&gt;A"},
        LineCase{"TextAfterTheLink", R"~(<a href="/playsong.qv?plid=7&tid=5">A</a><b>)~",
                 "&lt;a href=&quot;/playsong.qv?plid=7&amp;tid=5&quot;&gt;A&lt;/a&gt;&lt;b&gt;"}),
    [](const auto& info) { return std::string(info.param.name); });

class PlaylistEntry : public ::testing::TestWithParam<LineCase> {};

TEST_P(PlaylistEntry, PassesOrShowsAsText) {
  const LineCase& c = GetParam();
  // Unlike appendListingLine, this returns the entry instead of appending to a string.
  EXPECT_EQ(pages::shownPlaylistEntry(QString::fromUtf8(c.line)), QString::fromUtf8(c.shown ? c.shown : c.line));
}

// An entry is an id, then "\>, then a name. A quote in the id gets the whole id percent-encoded ("
// as %22, = as %3D), and markup in the name gets entities. Plain text without the separator passes
// unchanged, but markup without one becomes an encoded id, "\> and the escaped name.
INSTANTIATE_TEST_SUITE_P(
    Entries, PlaylistEntry,
    ::testing::Values(LineCase{"PlayerEntry", R"~(7%2001"\>Road &amp; Rain)~", nullptr},
                      LineCase{"DatabaseEntry", R"~(1000&startp=1"\>Library)~", nullptr},
                      LineCase{"WithoutSeparator", "cd1", nullptr},
                      LineCase{"MarkupInName", R"~(7"\><img src=x onerror=alert('pl')>)~",
                               R"~(7"\>&lt;img src=x onerror=alert(&#39;pl&#39;)&gt;)~"},
                      LineCase{"QuoteInId", R"~(7" onclick="x()"\>Rock)~", R"~(7%22%20onclick%3D%22x%28%29"\>Rock)~"},
                      LineCase{"MarkupWithoutSeparator", "<b>Bold</b>",
                               R"~(%3Cb%3EBold%3C%2Fb%3E"\>&lt;b&gt;Bold&lt;/b&gt;)~"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
