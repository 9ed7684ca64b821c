// The export of MPD's database, imported into the track database as any library file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include "MpdFixture.h"
#include "app/ModMain.h"
#include "db/AlbumRows.h"
#include "db/DbTestSupport.h"
#include "db/Queries.h"
#include "support/TestSupport.h"

namespace mpdtest {
namespace {

// The database tests' sandbox, run inside an MPD test.
class DbSandbox : public dbtest::DbTest {
 public:
  // An empty body lets the database tests' fixture live as a member, with its SetUp, import and
  // TearDown driven by hand from this fixture's own.
  void TestBody() override {}
  using dbtest::DbTest::runImport;
  using dbtest::DbTest::SetUp;
  using dbtest::DbTest::TearDown;
};

class LibraryFileTest : public MpdFixture {
 protected:
  void SetUp() override {
    MpdFixture::SetUp();
    // The database sandbox is set up only once MPD is running; a skipped or failed MPD start stops
    // here.
    if (IsSkipped() || HasFatalFailure()) return;
    db_.SetUp();
  }
  // Torn down in reverse order: the database first, then MPD.
  void TearDown() override {
    db_.TearDown();
    MpdFixture::TearDown();
  }
  DbSandbox db_;
};

TEST_F(LibraryFileTest, TheExportHoldsEverySongAndPlaylistAndImportsWithExactCounts) {
  // The cover song goes into "Mix ’n’ Match" twice, so the import must keep a repeated entry; the
  // other name holds characters that need escaping in XML.
  mpd->command({"playlistadd", "Mix ’n’ Match", kCoverFileUri});
  mpd->command({"playlistadd", "Mix ’n’ Match", "Mixed/morning.mp3"});
  mpd->command({"playlistadd", "Mix ’n’ Match", kCoverFileUri});
  mpd->command({"playlistadd", "Rock & <Roll>", kEmbeddedPictureUri});

  const QString path = itunes("libraryfile");
  EXPECT_EQ(path, QFileInfo(dataDir() + "/mpd/library.xml").absoluteFilePath());
  ASSERT_TRUE(QFileInfo(path).isAbsolute());
  const int songs = int(generatedSongs().size());
  // Expected counts: every song, three playlists (the two stored ones and "Library"), and entries
  // of Library's songs plus the three and one of the stored playlists.
  EXPECT_EQ(dbtest::countLibrary(path), (dbtest::LibraryCounts{songs, 3, songs + 3 + 1}));

  // runImport reads the file named here, so it must be set before the import.
  modMain.itunesfile = path;
  db_.runImport();
  EXPECT_EQ(dbtest::countDatabase(), (dbtest::LibraryCounts{songs, 3, songs + 3 + 1}));
  EXPECT_EQ(dbtest::rows("select Name, PlayListID from PlayLists order by Name"),
            (QStringList{"Library|" + playlistId("Library"), "Mix ’n’ Match|" + playlistId("Mix ’n’ Match"),
                         "Rock & <Roll>|" + playlistId("Rock & <Roll>")}));
  EXPECT_EQ(dbtest::rows("select Name, Artist, Album, Year, Genre, Kind, TotalTime from Tracks where TrackID = '" +
                         trackId(kEmbeddedPictureUri) + "'"),
            QStringList{"Prélude à l’été|Ensemble Ébène|Été indien|1998|Classique|FLAC audio file|61000"});
  // A song without tags takes its file name as its name and leaves the other text fields empty.
  EXPECT_EQ(dbtest::rows("select Name, Artist, Album, Year, Genre, Kind from Tracks where TrackID = '" +
                         trackId("Mixed/untagged.ogg") + "'"),
            QStringList{"untagged.ogg|||||OGG audio file"});
  // Ordered by rowid, the entries come back in the order they were inserted, the repeated cover
  // song included.
  EXPECT_EQ(dbtest::rows("select TrackID from PlayListTracks where PlayListID = '" + playlistId("Mix ’n’ Match") +
                         "' order by rowid"),
            (QStringList{trackId(kCoverFileUri), trackId("Mixed/morning.mp3"), trackId(kCoverFileUri)}));
}

// The order MPD keeps reaches the database: an album's by its disc and track tags, a
// stored playlist's as MPD plays it.
TEST_F(LibraryFileTest, AlbumsAndStoredPlaylistsKeepTheirOrder) {
  const QString nocturne = "Ensemble Ébène/Été indien/02 Nocturne.flac";
  // The nocturne is both first and last in "Evening", so the order check also covers a repeated
  // song.
  mpd->command({"playlistadd", "Evening", nocturne});
  mpd->command({"playlistadd", "Evening", kCoverFileUri});
  mpd->command({"playlistadd", "Evening", kEmbeddedPictureUri});
  mpd->command({"playlistadd", "Evening", nocturne});
  modMain.itunesfile = itunes("libraryfile");
  db_.runImport();
  // loadcomplete is the import's own mark that it ran to its end; the queries below rely on it.
  ASSERT_TRUE(modMain.loadcomplete);

  const auto album = db::albumNamed("Été indien", "Ensemble Ébène");
  ASSERT_TRUE(album.has_value());
  EXPECT_EQ(album->trackCount, 2);
  QStringList albumTracks;
  for (const db::TrackRow& row : db::albumTrackRows(album->id)) albumTracks << row.title;
  EXPECT_EQ(albumTracks, (QStringList{"Prélude à l’été", "Nocturne & Fugue"})) << "track 1, then 2: not by name";

  QStringList played;
  for (const db::TrackRow& row :
       db::playlistTrackRows(playlistId("Evening"), 10, 0, db::PlaylistOrder::Playlist).rows)
    played << row.id;
  QStringList stored;
  // MPD's stored order, turned into the player's ids, is what the database's playlist order must
  // equal.
  for (const QString& uri : mpd->storedPlaylist("Evening")) stored << trackId(uri);
  EXPECT_EQ(played, stored);
  EXPECT_EQ(stored.size(), 4);
}

// What Quaverly chains when the library follows the player: "changes" tells of an update
// and a new stored playlist, and the next export, imported, holds both.
TEST_F(LibraryFileTest, ChangesTellOfWhatTheNextImportBrings) {
  modMain.itunesfile = itunes("libraryfile");
  db_.runImport();
  // "changes" answers four tab-separated fields; the second is handed back as the mark for the
  // next call.
  const QStringList mark = run("itunes", {"changes", "x"}).split('\t');
  ASSERT_EQ(mark.size(), 4);
  EXPECT_TRUE(db::searchTrackRows(db::SearchField::Album, "Harbour", 10, 0).rows.isEmpty());

  const QString why = copyRetagged(mpd->musicFolder(), kSummer, "Harbour/01.flac", {"TITLE=Quay", "ALBUM=Harbour"});
  ASSERT_TRUE(why.isEmpty()) << why.toStdString();
  QThread::sleep(1);  // MPD's update time counts whole seconds
  // One song more than the generated set: the retagged copy just placed in the music folder.
  ASSERT_TRUE(mpd->updateDatabase(int(generatedSongs().size()) + 1)) << mpd->error().toStdString();
  mpd->command({"playlistadd", "Harbour Nights", "Harbour/01.flac"});
  // mid(2) keeps the last two of the four fields, both expected to be "true" against the earlier
  // mark.
  EXPECT_EQ(run("itunes", {"changes", mark[1]}).split('\t').mid(2), (QStringList{"true", "true"}));

  modMain.itunesfile = itunes("libraryfile");
  db_.runImport();
  // The album "Harbour" was absent before this import, so one found row proves the update reached
  // the database.
  const auto found = db::searchTrackRows(db::SearchField::Album, "Harbour", 10, 0).rows;
  ASSERT_EQ(found.size(), 1);
  EXPECT_EQ(found[0].title, "Quay");
  QStringList playlists;
  for (const db::PlaylistRow& row : DBQueryListPlayLists()) playlists << row.name;
  EXPECT_TRUE(playlists.contains("Harbour Nights")) << playlists.join('|').toStdString();
}

TEST_F(LibraryFileTest, ExportIdsAreThePlayersIds) {
  // The id is taken before a fresh export and again after it, so an export must not renumber
  // songs.
  const QString morning = trackId("Mixed/morning.mp3");
  itunes("libraryfile");
  EXPECT_EQ(trackId("Mixed/morning.mp3"), morning);
  // Playing by the Library playlist's id and the exported track id starts that very file in MPD.
  itunes("playsong", playlistId("Library"), morning);
  EXPECT_EQ(mpd->state().songUri, "Mixed/morning.mp3");
}

}  // namespace
}  // namespace mpdtest
