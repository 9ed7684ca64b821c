// Stable ids: a name keeps its id across runs, a new name gets a new one.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "IdMap.h"
#include "support/TestSupport.h"

namespace {

// Each test gets a fresh temporary folder; path() names the id file inside it, which exists only
// after a save or a direct write by the test.
class IdMapTest : public ::testing::Test {
 protected:
  std::string path() const { return dir.filePath("ids.txt").toStdString(); }
  QTemporaryDir dir;
};

TEST_F(IdMapTest, NamesKeepTheirIdsAcrossRunsAndNewNamesGetNewOnes) {
  {
    qvplayer::IdMap ids(path());
    EXPECT_EQ(ids.idFor("a/one.flac"), "1");
    EXPECT_EQ(ids.idFor("b/été.flac"), "2");
    EXPECT_EQ(ids.idFor("a/one.flac"), "1");
    ASSERT_TRUE(ids.save());
  }
  qvplayer::IdMap again(path());
  EXPECT_EQ(again.nameOf("2"), "b/été.flac");
  EXPECT_EQ(again.idFor("c/夏.flac"), "3");
  EXPECT_EQ(again.idFor("b/été.flac"), "2");
  // A saved file holds one "id<TAB>name" line per name; "c/夏.flac" got id 3 after the save, so it
  // stays out of the file.
  EXPECT_EQ(qvtest::readFile(dir.filePath("ids.txt")), QByteArray("1\ta/one.flac\n2\tb/été.flac\n"))
      << "unsaved ids stay out of the file";
}

TEST_F(IdMapTest, UnknownAndMalformedIdsNameNothing) {
  qvplayer::IdMap ids(path());
  ids.idFor("x");
  // Only "1" was handed out here, so an id never given, zero, or one with any character besides
  // its digits names nothing.
  for (const char* id : {"", "0", "2", "1a", "-1", " 1", "cd1"}) EXPECT_EQ(ids.nameOf(id), std::nullopt) << id;
}

TEST_F(IdMapTest, NamesWithTabsAndDamagedLinesSurviveAReload) {
  qvtest::writeFile(dir.filePath("ids.txt"), "7\tname\twith tab\ngarbage\n\nx\ty\n3\tthree");
  qvplayer::IdMap ids(path());
  EXPECT_EQ(ids.nameOf("7"), "name\twith tab");
  EXPECT_EQ(ids.nameOf("3"), "three");
  // Ids 7 and 3 come back from the file, so the next new name gets 8, above the largest id read.
  EXPECT_EQ(ids.idFor("new"), "8") << "a new name never takes an id given before";
}

TEST_F(IdMapTest, ASaveThatCannotWriteReportsIt) {
  qvplayer::IdMap ids(dir.filePath("missing/folder/ids.txt").toStdString());
  ids.idFor("x");
  EXPECT_FALSE(ids.save());
  // The failed save leaves no file behind in the test folder's top level either.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

}  // namespace
