// A damaged state file, an unreadable library and a changed library: the player
// answers in one line and never crashes.
#include <gtest/gtest.h>

#include <ostream>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "PlayerSandbox.h"
#include "support/TestSupport.h"

namespace qvtest {
namespace {

struct DamageCase {
  const char* name;
  QByteArray (*damage)(const QByteArray& goodState);
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedStateTest : public ::testing::TestWithParam<DamageCase> {};

// A player left playing with the volume at 70, whose state file is then damaged,
// starts afresh: stopped, volume back at 50.
TEST_P(DamagedStateTest, StartsAfresh) {
  // The two volume-ups take a fresh volume of 50 to 70 and playpause starts playback. The state
  // file then holds the volume=70 and transport=playing text that the last two damage cases
  // replace.
  PlayerSandbox player(simFixture("small_library.xml"));
  player.itunes("volup");
  player.itunes("volup");
  player.itunes("playpause");
  // The damage runs only after these commands, so the next call is the first to read the damaged
  // file. The whole file is rewritten with the damaged bytes.
  writeFile(player.statePath(), GetParam().damage(readFile(player.statePath())));
  EXPECT_EQ(player.itunes("show").toStdString(), kNotPlaying);
  // A fresh start answers 60, one step of 10 above 50. A player that had kept its old volume of 70
  // would answer 80.
  EXPECT_EQ(player.itunes("volup").toStdString(), "Volume 60");
}

// The first three cases break the file's form. The last two keep its form but hold a value the
// player cannot take: 75 lies between the steps of 10, and x names no transport.
const DamageCase kDamageCases[] = {
    {"Empty", [](const QByteArray&) { return QByteArray(); }},
    {"Garbage", [](const QByteArray&) {
       static constexpr char kGarbage[] = "\x00\xff\x13 not a state\n";
       // The explicit length keeps every byte of the array, including any zero bytes. The minus 1
       // drops only the terminator that the literal adds.
       return QByteArray(kGarbage, sizeof kGarbage - 1);
     }},
    {"CutInHalf", [](const QByteArray& s) { return s.left(s.size() / 2); }},
    {"VolumeOutOfSteps", [](const QByteArray& s) { return QByteArray(s).replace("volume=70", "volume=75"); }},
    {"UnknownTransport", [](const QByteArray& s) { return QByteArray(s).replace("transport=playing", "transport=x"); }},
};

// Each instantiation is named after its case, as in SimPlayer/DamagedStateTest.Garbage. Case names
// must therefore be valid test-name characters, with no spaces.
INSTANTIATE_TEST_SUITE_P(SimPlayer, DamagedStateTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// One unusable library and the single line the player must answer with when it needs the library.
struct LibraryCase {
  const char* name;
  const char* fileName;  // in a temporary folder; null: QUAVERLY_LIBRARY unset
  QByteArray content;    // null: the file does not exist
  QString expected;      // %1 stands for the library path
};

void PrintTo(const LibraryCase& c, std::ostream* os) { *os << c.name; }

class BadLibraryTest : public ::testing::TestWithParam<LibraryCase> {};

TEST_P(BadLibraryTest, AnswersWithOneLine) {
  const LibraryCase& c = GetParam();
  QTemporaryDir dir;
  // With no file name the path stays empty, which gives the Unset case. With a name but null
  // content, the path names a file that is never written.
  const QString path = c.fileName ? dir.filePath(c.fileName) : QString();
  // QByteArray() is null, so Unset and Missing write nothing. A string literal gives non-null
  // content, even if it were empty.
  if (!c.content.isNull()) writeFile(path, c.content);
  PlayerSandbox player(path);
  EXPECT_EQ(player.itunes("show").toStdString(), kNotPlaying);  // a stopped player needs no library
  // arg puts the path where %1 stands. The Unset text has no %1, so it is compared unchanged.
  EXPECT_EQ(player.itunes("playpause").toStdString(), c.expected.arg(path).toStdString());
  // listpl needs the library just as playpause does, so it must fail with the same line.
  EXPECT_EQ(player.itunes("listpl").toStdString(), c.expected.arg(path).toStdString());
}

// NotXml is 30 bytes long: <plist> 7, <dict> 6, <key> 5, Tracks 6 and </key> 6. It breaks off at
// its end, so the damage is reported at byte 30.
const LibraryCase kLibraryCases[] = {
    {"Unset", nullptr, QByteArray(), "No music library file is set."},
    {"Missing", "gone.xml", QByteArray(), "Cannot read the music library file %1: No such file or directory."},
    {"NotXml", "broken.xml", "<plist><dict><key>Tracks</key>",
     "The music library file %1 is damaged near byte 30."},
    // Stops where the unfinished name begins, after its 77 bytes of markup.
    {"CutShort", "cut.xml", "<plist><dict><key>Tracks</key><dict><key>1</key><dict><key>Name</key><string>Half",
     "The music library file %1 is damaged near byte 77."},
    {"NotAPropertyList", "page.xml", "<html><body/></html>", "The music library file %1 is not a library export."},
};

INSTANTIATE_TEST_SUITE_P(SimPlayer, BadLibraryTest, ::testing::ValuesIn(kLibraryCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SimPlayerCache, FollowsAChangedLibrary) {
  QTemporaryDir dir;
  // The test rewrites the library, so it works on a copy and leaves the shared fixture unchanged.
  const QString path = copyOfFixture("small_library.xml", dir);
  PlayerSandbox player(path);
  // This run leaves a cache built from the library as it stands before the change below.
  player.run("itunes", {"playsong", "50", "101", "itunes"});
  writeFile(path, readFile(path).replace("Morning Light", "Evening Shade, Longer"));
  // The reply's fields are separated by %@, and field 1 is expected to hold the new name. value(1)
  // gives an empty string when the reply has fewer fields, so a "not playing" answer fails the
  // check instead of crashing.
  EXPECT_EQ(player.itunes("show").split("%@").value(1).toStdString(), "Evening Shade, Longer");
}

TEST(SimPlayerCache, RebuildsADamagedCache) {
  PlayerSandbox player(simFixture("small_library.xml"));
  player.run("itunes", {"playsong", "50", "103", "itunes"});
  const QString cache = player.dataDir() + "/player-library.cache";
  // ASSERT stops here if no cache was written, because every later step reads that file.
  ASSERT_TRUE(QFile::exists(cache));
  const QByteArray whole = readFile(cache);
  // Keeping the first third cuts the cache part-way through.
  writeFile(cache, whole.left(whole.size() / 3));
  EXPECT_EQ(player.itunes("currentsongid").toStdString(), "103");
  // The rebuilt cache must match the first one byte for byte, so building it from the same library
  // must always give the same bytes.
  EXPECT_EQ(readFile(cache), whole);
}

}  // namespace
}  // namespace qvtest
