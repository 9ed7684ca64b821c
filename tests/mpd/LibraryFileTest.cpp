// The export of MPD's database, imported into the track database as any library file.
#include <QFileInfo>

#include "MpdFixture.h"
#include "app/ModMain.h"
#include "db/DbTestSupport.h"
#include "support/TestSupport.h"

namespace mpdtest {
namespace {

// The database tests' sandbox, run inside an MPD test.
class DbSandbox : public dbtest::DbTest {
 public:
  void TestBody() override {}
  using dbtest::DbTest::runImport;
  using dbtest::DbTest::SetUp;
  using dbtest::DbTest::TearDown;
};

class LibraryFileTest : public MpdFixture {
 protected:
  void SetUp() override {
    MpdFixture::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    db_.SetUp();
  }
  void TearDown() override {
    db_.TearDown();
    MpdFixture::TearDown();
  }
  DbSandbox db_;
};

TEST_F(LibraryFileTest, TheExportHoldsEverySongAndPlaylistAndImportsWithExactCounts) {
  mpd->command({"playlistadd", "Mix ’n’ Match", kCoverFileUri});
  mpd->command({"playlistadd", "Mix ’n’ Match", "Mixed/morning.mp3"});
  mpd->command({"playlistadd", "Mix ’n’ Match", kCoverFileUri});
  mpd->command({"playlistadd", "Rock & <Roll>", kEmbeddedPictureUri});

  const QString path = itunes("libraryfile");
  EXPECT_EQ(path, QFileInfo(dataDir() + "/mpd/library.xml").absoluteFilePath());
  ASSERT_TRUE(QFileInfo(path).isAbsolute());
  const int songs = int(generatedSongs().size());
  EXPECT_EQ(dbtest::countLibrary(path), (dbtest::LibraryCounts{songs, 3, songs + 3 + 1}));

  modMain.itunesfile = path;
  db_.runImport();
  EXPECT_EQ(dbtest::countDatabase(), (dbtest::LibraryCounts{songs, 3, songs + 3 + 1}));
  EXPECT_EQ(dbtest::rows("select Name, PlayListID from PlayLists order by Name"),
            (QStringList{"Library|" + playlistId("Library"), "Mix ’n’ Match|" + playlistId("Mix ’n’ Match"),
                         "Rock & <Roll>|" + playlistId("Rock & <Roll>")}));
  EXPECT_EQ(dbtest::rows("select Name, Artist, Album, Year, Genre, Kind, TotalTime from Tracks where TrackID = '" +
                         trackId(kEmbeddedPictureUri) + "'"),
            QStringList{"Prélude à l’été|Ensemble Ébène|Été indien|1998|Classique|FLAC audio file|61000"});
  EXPECT_EQ(dbtest::rows("select Name, Artist, Album, Year, Genre, Kind from Tracks where TrackID = '" +
                         trackId("Mixed/untagged.ogg") + "'"),
            QStringList{"untagged.ogg|||||OGG audio file"});
  EXPECT_EQ(dbtest::rows("select TrackID from PlayListTracks where PlayListID = '" + playlistId("Mix ’n’ Match") +
                         "' order by rowid"),
            (QStringList{trackId(kCoverFileUri), trackId("Mixed/morning.mp3"), trackId(kCoverFileUri)}));
}

TEST_F(LibraryFileTest, ExportIdsAreThePlayersIds) {
  const QString morning = trackId("Mixed/morning.mp3");
  itunes("libraryfile");
  EXPECT_EQ(trackId("Mixed/morning.mp3"), morning);
  itunes("playsong", playlistId("Library"), morning);
  EXPECT_EQ(mpd->state().songUri, "Mixed/morning.mp3");
}

}  // namespace
}  // namespace mpdtest
