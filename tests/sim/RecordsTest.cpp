// The structured replies' records: values escaped so that nothing shifts a field or a
// line, and read back as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Records.h"

namespace qvtest {
namespace {

struct EscapeCase {
  const char* value;
  const char* escaped;
};

TEST(Records, EscapesBackslashTabAndLineEndsOnly) {
  // Each case is checked both ways. %@ and HTML characters pass unchanged, and an escaped
  // backslash followed by t reads back as a backslash and a t, not as a tab.
  const EscapeCase cases[] = {
      {"plain", "plain"},
      {"a\tb", "a\\tb"},
      {"line\nend\r", "line\\nend\\r"},
      {"back\\slash\\t", "back\\\\slash\\\\t"},
      {"50%@home <b>&", "50%@home <b>&"},
      {"", ""},
  };
  for (const EscapeCase& c : cases) {
    EXPECT_EQ(qvplayer::escapeValue(c.value), c.escaped) << c.value;
    EXPECT_EQ(qvplayer::unescapeValue(c.escaped), c.value) << c.escaped;
  }
}

TEST(Records, RecordsReadBackAsTheyWereWritten) {
  std::string reply;
  qvplayer::appendRecord(reply, "queue", {"7", "2", ""});
  qvplayer::appendRecord(reply, "track", {"0", "a\tb\nc\\", "%@"});
  // Fields are joined with tabs and records with one line end, with none after the last record. An
  // empty last field keeps its tab, so the record reads back with four fields.
  EXPECT_EQ(reply, "queue\t7\t2\t\ntrack\t0\ta\\tb\\nc\\\\\t%@");
  EXPECT_EQ(qvplayer::parseRecords(reply),
            (std::vector<std::vector<std::string>>{{"queue", "7", "2", ""}, {"track", "0", "a\tb\nc\\", "%@"}}));
  // Unreachable and message replies are single records, escaped in the same way.
  EXPECT_EQ(qvplayer::unreachableReply("MPD at 127.0.0.1:6600", "Connection refused"),
            "unreachable\tMPD at 127.0.0.1:6600\tConnection refused");
  EXPECT_EQ(qvplayer::messageReply("No\tway"), "message\tNo\\tway");
}

}  // namespace
}  // namespace qvtest
