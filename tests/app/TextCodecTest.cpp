// The conversions at the edges: page bytes, request bytes, and the escaping of values.
#include <gtest/gtest.h>

#include "app/TextCodec.h"

namespace {

// One case. The gtest name generator turns name into the test's name, so each name must be unique
// and a valid identifier.
struct PageCase {
  const char* name;
  QString text;
  QByteArray bytes;
};

class PageEncodingTest : public ::testing::TestWithParam<PageCase> {};

// Each case compares the whole byte string, so a character dropped or replaced anywhere fails it.
TEST_P(PageEncodingTest, EncodesEveryCharacterWithoutLoss) {
  EXPECT_EQ(text::toPageEncoding(GetParam().text), GetParam().bytes);
}

// Traced: U+591C has no single byte and becomes &#22812;. The pair D83C DFB5 counts as one
// character, U+1F3B5, so it gives one reference, &#127925;, not two. A surrogate without its
// partner, whether first, last or alone, gives &#65533;. Characters with a single byte, such as é
// or the euro sign, are written as that byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageEncodingTest,
    ::testing::Values(
        PageCase{"Ascii", "Now Playing", "Now Playing"},
        PageCase{"Latin1", QString::fromUtf8("Caf\u00e9 M\u00e9lancolie"), "Caf\xe9 M\xe9lancolie"},
        PageCase{"Windows1252Extras", QString::fromUtf8("d\u2019automne \u20ac \u2014"), "d\x92" "automne \x80 \x97"},
        PageCase{"CjkAsReference", QString::fromUtf8("\u591c\u660e\u3051"), "&#22812;&#26126;&#12369;"},
        PageCase{"OutsideBasicPlane", QString::fromUtf8("\U0001F3B5"), "&#127925;"},
        PageCase{"ReferencesAmongPlainText", QString::fromUtf8("a\u591cb\U0001F3B5c\u00e9"), "a&#22812;b&#127925;c\xe9"},
        PageCase{"LoneHighSurrogate", QString::fromUtf16(u"a\xD83C" u"b"), "a&#65533;b"},
        PageCase{"LoneLowSurrogate", QString::fromUtf16(u"\xDFB5"), "&#65533;"},
        PageCase{"HighSurrogateAtEnd", QString::fromUtf16(u"x\xD83C"), "x&#65533;"},
        PageCase{"Empty", QString(), ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every byte value, decoded from the request, must give exactly one character. Encoding those
// characters for the page must give back the same 256 bytes, so the two conversions undo each
// other over every byte.
TEST(RequestEncodingTest, EveryByteMapsToOneCharacterAndBack) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all += char(b);
  const QString decoded = text::fromRequestEncoding(all);
  ASSERT_EQ(decoded.size(), 256);
  EXPECT_EQ(text::toPageEncoding(decoded), all);
}

struct DecodeCase {
  const char* name;
  QString input;
  QString expected;
};

class PercentDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

// '+' is not read as a space. A '%' without two hex digits stays as text. %E9, which is not valid
// UTF-8, still comes out as é.
TEST_P(PercentDecodeTest, Decodes) { EXPECT_EQ(text::percentDecode(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, PercentDecodeTest,
    ::testing::Values(
        DecodeCase{"NothingToDo", "rock", "rock"},
        DecodeCase{"PlusStaysPlus", "a+b", "a+b"},
        DecodeCase{"ReservedCharacters", "R%26B%3D%25", "R&B=%"},
        DecodeCase{"Utf8", "Beyonc%C3%A9", QString::fromUtf8("Beyonc\u00e9")},
        DecodeCase{"Windows1252FromAFormWithoutCharset", "Beyonc%E9", QString::fromUtf8("Beyonc\u00e9")},
        DecodeCase{"BrokenEscapeKept", "100%", "100%"},
        // A value may begin with U+FEFF: it is a character there, not a byte-order mark.
        DecodeCase{"LeadingZeroWidthNoBreakSpaceKept", "%EF%BB%BFa", QChar(0xFEFF) + QStringLiteral("a")}),
    [](const auto& info) { return std::string(info.param.name); });

// Every separator in the value must be escaped, and decoding the result must give the value back,
// including the CJK character and the '+'.
TEST(PercentEncodeTest, RoundTripsThroughDecoding) {
  const QString value = QString::fromUtf8("R&B / Caf\u00e9 = 100% \u591c+");
  const QString encoded = text::percentEncode(value);
  for (const char c : {'&', '=', ' ', '+', '/'}) EXPECT_FALSE(encoded.contains(QLatin1Char(c))) << c;
  EXPECT_EQ(text::percentDecode(encoded), value);
}

// The apostrophe becomes &#39;. xmlEscape also drops the control byte \x01 while it escapes < and
// >.
TEST(EscapeTest, HtmlAndXmlEscapeMarkupCharacters) {
  EXPECT_EQ(text::htmlEscape("Love <3 & \"Tom's\""), "Love &lt;3 &amp; &quot;Tom&#39;s&quot;");
  EXPECT_EQ(text::xmlEscape(QString("a\x01<b>")), "a&lt;b&gt;");
}

}  // namespace
