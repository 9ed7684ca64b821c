// An import or a playlist reload that runs out of disk: it says why, and the database it
// would have replaced stays whole, to be replaced by the next import that has room.
#include <QDir>
#include <optional>

#include "DbTestSupport.h"
#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "db/DatabaseOperations.h"
#include "db/QueryConnection.h"
#include "support/SmallDisk.h"
#include "support/TestSupport.h"

namespace dbtest {
namespace {

const QString kQuirks = QStringLiteral(QV_SOURCE_DIR "/tests/fixtures/db/quirks_library.xml");

// Room for the previous database and a little more; the data folder is on it.
constexpr qint64 kDiskBytes = 4 << 20;
// What is left once the disk is filled: the new tables fit, the rows do not.
constexpr qint64 kRoom = 64 << 10;

// A library whose rows take far more than kRoom.
QByteArray largeLibrary() {
  std::vector<Track> tracks;
  std::vector<int> all;
  for (int id = 1; id <= 3000; ++id) {
    tracks.push_back(track(id, QString("A song with a long enough name, number %1").arg(id),
                           QString("Band %1").arg(id % 97), QString("Album %1").arg(id % 301), "Pop"));
    all.push_back(id);
  }
  return libraryXml(tracks, {playlist("Library", 1, all)});
}

// Playlists whose entries take far more than kRoom.
QByteArray manyPlaylists() {
  std::vector<Playlist> playlists;
  for (int p = 0; p < 100; ++p) {
    std::vector<int> items;
    for (int i = 0; i < 200; ++i) items.push_back(11 + i % 3);
    playlists.push_back(playlist(QString("Playlist %1").arg(p), 900 + p, items));
  }
  return libraryXml({}, playlists);
}

// The data folder on a small disk, holding the database of a small library.
class FullDiskTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    disk_.emplace(paths::dataFolder(), kDiskBytes);
    modMain.itunesfile = kQuirks;
    runImport();
    ASSERT_TRUE(modMain.loadcomplete);
    previous_ = qvtest::readFile(db::databasePath());
  }
  void TearDown() override {
    DbTest::TearDown();
    disk_.reset();
  }

  qvtest::SmallDisk& disk() { return *disk_; }
  // The database as it was before the run that could not write.
  const QByteArray& previous() const { return previous_; }
  static QStringList databaseFiles() {
    return QDir(paths::dataFolder()).entryList({"Quaverly.sdb*"}, QDir::Files | QDir::Hidden);
  }
  // The run that could not write ended with these log lines, and left the database as it
  // was and nothing beside it.
  void expectPreviousKept(const QStringList& lastLines) const {
    const QStringList lines = log();
    EXPECT_EQ(lines.mid(lines.size() - lastLines.size()), lastLines);
    EXPECT_FALSE(modMain.loadcomplete);
    EXPECT_TRUE(qvtest::readFile(db::databasePath()) == previous_) << "the previous database changed";
    EXPECT_EQ(databaseFiles(), QStringList{"Quaverly.sdb"}) << "nothing half-written is left";
  }

 private:
  std::optional<qvtest::SmallDisk> disk_;
  QByteArray previous_;
};

TEST_F(FullDiskTest, AnImportThatCannotWriteKeepsThePreviousDatabase) {
  EXPECT_TRUE(DBClose());  // as the Load DB button does
  writeLibrary(largeLibrary());
  modMain.itunesfile = libraryPath();
  disk().fill(kRoom);
  activityLog().clear();
  runImport();
  expectPreviousKept({"DBLoad: Error comitting SQL transaction: " + disk().sqliteMessage()});
  EXPECT_TRUE(DBOpen());
  EXPECT_EQ(countDatabase(), countLibrary(kQuirks));

  disk().empty();
  activityLog().clear();
  runImport();
  EXPECT_EQ(log().constLast(), "DBLoad: Database searches are available");
  EXPECT_EQ(countDatabase(), countLibrary(libraryPath()));
  EXPECT_EQ(databaseFiles(), QStringList{"Quaverly.sdb"});
}

TEST_F(FullDiskTest, AReloadThatCannotWriteKeepsThePreviousPlaylists) {
  writeLibrary(manyPlaylists());
  modMain.itunesfile = libraryPath();
  // Room for a copy of the database, not for the new entries.
  disk().fill(previous().size() + kRoom);
  activityLog().clear();
  runReload();
  expectPreviousKept({"DBLoad: Error comitting SQL transaction: " + disk().sqliteMessage()});

  disk().empty();
  activityLog().clear();
  runReload();
  EXPECT_EQ(log().constLast(), "DBLoad: Database searches are available");
  EXPECT_EQ(rows("select count(*) from PlayListTracks"), QStringList{"20000"});
  EXPECT_EQ(rows("select count(*) from Tracks"), QStringList{"3"});
  EXPECT_EQ(databaseFiles(), QStringList{"Quaverly.sdb"});
}

TEST_F(FullDiskTest, AReloadWithoutRoomForItsCopySaysSo) {
  writeLibrary(manyPlaylists());
  modMain.itunesfile = libraryPath();
  disk().fill(previous().size() / 2);
  activityLog().clear();
  runReload();
  expectPreviousKept({"DBLoad: Error: " + disk().sqliteMessage() + ". Unable to copy the database",
                      "DBLoad: Database searches not available"});
}

}  // namespace
}  // namespace dbtest
