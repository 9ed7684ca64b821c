// The built-in player on a full disk: it answers, saying why when it cannot go on, and
// the files it could not write (its library cache, its state) are left as they were,
// never half written.
#include <gtest/gtest.h>

#include <QDir>

#include "PlayerSandbox.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

namespace qvtest {
namespace {

QStringList filesIn(const QString& folder) {
  QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  files.removeAll(".filler");
  files.sort();
  return files;
}

TEST(FullDiskTest, ThePlayerSaysWhyAndKeepsItsFilesWhole) {
  PlayerSandbox player(simFixture("small_library.xml"));
  SmallDisk disk(player.dataDir(), 1 << 20);

  // Full from the start: the player cannot write the cache it reads the library through,
  // and says so.
  disk.fill(64);
  const QString noCache = "Cannot write the library cache " + player.dataDir() + "/player-library.cache.";
  EXPECT_EQ(player.itunes("playpause").toStdString(), noCache.toStdString());
  EXPECT_EQ(filesIn(player.dataDir()), QStringList()) << "nothing half written";

  disk.empty();
  EXPECT_EQ(player.itunes("volup").toStdString(), "Volume 60");
  player.itunes("playpause");
  const QStringList written = filesIn(player.dataDir());
  ASSERT_TRUE(written.contains("player-state")) << written.join(' ').toStdString();
  const QByteArray state = readFile(player.statePath());

  // Full again: a change the player cannot save leaves the state it saved last, and the
  // next call starts from that.
  disk.fill(64);
  EXPECT_EQ(player.itunes("volup").toStdString(), "Volume 70");
  EXPECT_EQ(readFile(player.statePath()), state);
  EXPECT_EQ(filesIn(player.dataDir()), written) << "no temporary file is left";
  EXPECT_EQ(player.itunes("show").split("%@").size(), 10) << "it plays on";
  EXPECT_EQ(player.itunes("volup").toStdString(), "Volume 70");

  disk.empty();
  EXPECT_EQ(player.itunes("volup").toStdString(), "Volume 70");
  EXPECT_NE(readFile(player.statePath()), state);
}

}  // namespace
}  // namespace qvtest
