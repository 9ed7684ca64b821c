// The served-call framing on Quaverly's side: calls as bytes, and replies parsed from
// whatever a player wrote so far.
#include <gtest/gtest.h>

#include "player/PlayerFraming.h"

namespace {

TEST(PlayerFraming, ACallIsItsFieldCountThenEachFieldByLength) {
  // The first line is the field count; each field is then its byte length, a newline, the bytes
  // and a newline. "itunes" gives 6\nitunes\n, and an empty field gives 0\n\n.
  EXPECT_EQ(encodeCall({"itunes", "show", "x", "x", "usedb"}),
            QByteArray("5\n6\nitunes\n4\nshow\n1\nx\n1\nx\n5\nusedb\n"));
  EXPECT_EQ(encodeCall({"qvresults", ""}), QByteArray("2\n9\nqvresults\n0\n\n"));
}

// Newlines and zero bytes survive because a length, not a delimiter, bounds each field. frameSize
// 261 is three digits, a newline, 256 bytes and the ending newline.
TEST(PlayerFraming, EveryByteValueTravelsInACallAndAReply) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all += char(b);
  EXPECT_EQ(encodeCall({all}), "1\n256\n" + all + "\n");
  const ReplyParse parsed = parseReply("256\n" + all + "\n");
  ASSERT_EQ(parsed.status, ReplyParse::Complete);
  EXPECT_EQ(parsed.reply, all);
  EXPECT_EQ(parsed.frameSize, 256 + 5);
}

struct ReplyCase {
  const char* name;
  QByteArray buffer;
  ReplyParse::Status status;
  QByteArray reply;
};

class ReplyParsing : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ReplyParsing, ReadsOneFrame) {
  const ReplyCase& c = GetParam();
  const ReplyParse parsed = parseReply(c.buffer);
  EXPECT_EQ(parsed.status, c.status);
  EXPECT_EQ(parsed.reply, c.reply);
}

// Incomplete means more bytes could still finish the frame. Malformed means none can: the count is
// missing, signed or not a number, a letter follows the digits, there are eleven digits, the count
// exceeds kMaxReplyBytes, or the byte after the payload is not a newline. Line ends inside the
// payload are just data.
INSTANTIATE_TEST_SUITE_P(
    Frames, ReplyParsing,
    ::testing::Values(
        ReplyCase{"Empty", "", ReplyParse::Incomplete, {}},
        ReplyCase{"DigitsSoFar", "12", ReplyParse::Incomplete, {}},
        ReplyCase{"BytesStillComing", "5\nabc", ReplyParse::Incomplete, {}},
        ReplyCase{"EndingLineFeedStillComing", "3\nabc", ReplyParse::Incomplete, {}},
        ReplyCase{"Complete", "3\nabc\n", ReplyParse::Complete, "abc"},
        ReplyCase{"EmptyReply", "0\n\n", ReplyParse::Complete, ""},
        ReplyCase{"LineEndsInside", "5\na\r\n\nb\n", ReplyParse::Complete, "a\r\n\nb"},
        ReplyCase{"NotANumber", "zz\nzz\n", ReplyParse::Malformed, {}},
        ReplyCase{"NoDigits", "\nabc\n", ReplyParse::Malformed, {}},
        ReplyCase{"SignedCount", "-3\nabc\n", ReplyParse::Malformed, {}},
        ReplyCase{"LetterBeforeLineEnd", "12x", ReplyParse::Malformed, {}},
        ReplyCase{"TooManyDigits", "12345678901", ReplyParse::Malformed, {}},
        ReplyCase{"OverTheLimit", QByteArray::number(kMaxReplyBytes + 1) + "\n", ReplyParse::Malformed, {}},
        ReplyCase{"WrongEnd", "3\nabcd", ReplyParse::Malformed, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
