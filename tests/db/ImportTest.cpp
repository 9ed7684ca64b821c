// The full import and the playlist reload: their log, what they store, and how they fail.
#include <sqlite3.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "DbTestSupport.h"
#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/ServerWindowState.h"
#include "db/DatabaseOperations.h"
#include "db/LibraryImport.h"
#include "db/LibraryWalk.h"
#include "db/QueryConnection.h"
#include "db/Sqlite.h"
#include "support/TestSupport.h"

namespace dbtest {
namespace {

const QString kQuirks = QStringLiteral(QV_SOURCE_DIR "/tests/fixtures/db/quirks_library.xml");

// Adds the "DBLoad: " prefix that every import and reload message carries, so the expected logs
// below can list bare steps. "Starting Thread" is added separately because it has no prefix.
QStringList prefixed(const QStringList& lines) {
  QStringList out;
  for (const QString& line : lines) out << "DBLoad: " + line;
  return out;
}

// The one line whose figure depends on the clock.
QStringList withoutExecutionTime(QStringList lines) {
  // Built once and anchored at both ends, so only a whole time line matches. "DBLoad: Thread
  // execution time 3 seconds" becomes "DBLoad: Thread execution time N seconds", and every other
  // line passes unchanged. The list is taken by value, so the caller's log is left as it was.
  static const QRegularExpression time(R"(^DBLoad: Thread execution time \d+ seconds$)");
  for (QString& line : lines)
    if (time.match(line).hasMatch()) line = "DBLoad: Thread execution time N seconds";
  return lines;
}

// The two lines a successful import or reload ends with, once the query connection opens. Tests
// compare a log's last two lines with these exactly, so an empty library must end the same way as
// a full one.
const QStringList kOpenedQueryConnection =
    prefixed({"Connected to database OK.", "Database searches are available"});

class ImportTest : public DbTest {};

TEST_F(ImportTest, LogOfAFullImportFollowsEveryStep) {
  modMain.itunesfile = kQuirks;
  runImport();
  // The whole log is compared in order. Any step that is added, dropped or moved fails here:
  // tables are created first, then the XML is walked, then indexes are built, then the Genre and
  // Artist tables are loaded. The counts of 3 tracks and 5 playlists come from kQuirks.
  const QStringList expected =
      QStringList{"Starting Thread"} +
      prefixed({"Loading XML...", "XML data loaded OK", "Database created OK",
                "Attempting to open database...", "Connected OK.  About to create tables...",
                "Tracks table created", "PlayLists table created", "PlayLists Tracks table created",
                "Genres table created", "Artists table created",
                "Database creation complete.  Importing XML...",
                "Finished traversing XML.  Processed 3 tracks and 5 playlists",
                "About to create indexes...", "TrackID index created", "Name index created",
                "Artist index created", "Genre index created",
                "PlayListTracks TrackID index created", "PlayListTracks PlaylistID index created",
                "PlayListTracks combined index created", "PlayList PlaylistID index created",
                "PlayList Name index created", "Genre table loaded", "Genre Name index created",
                "Artist table loaded", "Artist Name index created",
                "Database update complete.  Committing and closing database...",
                "Closed database connection. All Done.", "Thread execution time N seconds"}) +
      kOpenedQueryConnection;
  EXPECT_EQ(withoutExecutionTime(log()), expected);
  EXPECT_TRUE(modMain.loadcomplete);
  EXPECT_FALSE(modMain.db) << "the import connection is closed";
  // The page templates were rebuilt for the open database: the Genre search is offered.
  EXPECT_TRUE(window1.bottomHTML2.contains(R"(value="genre")"));
}

// The stored values include apostrophes, double quotes, a typographic apostrophe and an ampersand,
// and each must come back unchanged. This catches both lost and doubled escaping. Track 13 has
// only Artist and TotalTime, and its other fields read back empty.
TEST_F(ImportTest, EveryValueIsStoredWhole) {
  modMain.itunesfile = kQuirks;
  runImport();
  EXPECT_EQ(rows("select TrackID, Name, Artist, Album, Genre, Kind, Year, TotalTime from Tracks "
                 "order by TrackID"),
            QStringList({"11|Don't Stop|O'Neil|Say \"Hi\"|Rock|MPEG audio file|1999|1000",
                         QString::fromUtf8("12|Don’t Blame Me|Spaced Out||R&B|Apple Music AAC audio file||2000"),
                         "13||Nobody|||||3000"}));
  // The empty genre comes from the tracks that have no Genre, so it is kept as a name of its own.
  // It sorts first.
  EXPECT_EQ(rows("select GenreName from Genres order by GenreName"), QStringList({"", "R&B", "Rock"}));
  EXPECT_EQ(rows("select ArtistName from Artists order by ArtistName"),
            QStringList({"Nobody", "O'Neil", "Spaced Out"}));
}

TEST_F(ImportTest, PlaylistsAreReadByKeyWhateverTheKeyOrder) {
  modMain.itunesfile = kQuirks;
  runImport();
  // Ordering by rowid checks that playlists are stored in the order the file lists them. This
  // holds whichever place the keys take inside each playlist's dict.
  EXPECT_EQ(rows("select PlayListID, Name from PlayLists order by rowid"),
            QStringList({"100|Library", QString::fromUtf8("200|Mix ’n' \"Match\""), "300|Smart",
                         "400|Older Master", "500|Newer Master"}));
  // Entries keep the file's order and its repeats: playlist 200 holds 12 twice. "Smart" (300) has
  // no entries and adds no rows.
  EXPECT_EQ(rows("select PlayListID, TrackID from PlayListTracks order by rowid"),
            QStringList({"100|11", "100|12", "100|13", "200|12", "200|11", "200|12", "400|13", "500|11"}));
  EXPECT_EQ(countDatabase(), countLibrary(kQuirks));
}

TEST_F(ImportTest, ProgressIsLoggedEvery200Tracks) {
  std::vector<Track> tracks;
  for (int id = 1; id <= 401; ++id) tracks.push_back(track(id, "Song", "Band", "Album", "Pop"));
  writeLibrary(libraryXml(tracks, {}));
  runImport();
  const QStringList lines = log();
  // The filter matches the substring "tracks...", so the closing "tracks and" line is left out.
  // With 401 tracks, progress is logged at 200 and 400 but not at 401.
  EXPECT_EQ(lines.filter("tracks...").join('\n'),
            "DBLoad: Loaded 200 tracks...\nDBLoad: Loaded 400 tracks...");
  EXPECT_TRUE(lines.contains("DBLoad: Finished traversing XML.  Processed 401 tracks and 0 playlists"));
}

TEST_F(ImportTest, LibraryWithoutTracksOrPlaylistsStillEndsAvailable) {
  struct Case {
    QByteArray topDict;
    QString missingLine, finishedLine;
  };
  const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
  // One library lacks Tracks and the other lacks Playlists. Both expect "0 tracks and 0
  // playlists", so playlist A in a file without Tracks is not counted as processed.
  const std::vector<Case> cases = {
      {"\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n\t\t\t<key>Name</key><string>A</string>\n"
       "\t\t\t<key>Playlist ID</key><integer>1</integer>\n\t\t</dict>\n\t</array>\n",
       "DBLoad: No tracks found", "DBLoad: Finished traversing XML.  Processed 0 tracks and 0 playlists"},
      {"\t<key>Tracks</key>\n\t<dict>\n\t</dict>\n", "DBLoad: No playlists found",
       "DBLoad: Finished traversing XML.  Processed 0 tracks and 0 playlists"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the tail check below sees only this run's lines.
    activityLog().clear();
    writeLibrary(head + c.topDict + "</dict>\n</plist>\n");
    runImport();
    const QStringList lines = log();
    EXPECT_TRUE(lines.contains(c.missingLine)) << c.missingLine.toStdString();
    EXPECT_TRUE(lines.contains(c.finishedLine));
    EXPECT_EQ(lines.mid(lines.size() - 2), kOpenedQueryConnection);
    // Nothing is stored in either case; the counts equal a default LibraryCounts.
    EXPECT_EQ(countDatabase(), LibraryCounts{});
  }
}

// Our own small exports: the whole-library playlist's "Master" key in first, second and
// third place, CR LF line ends, playlists without items, an empty library, and names with
// quotes, ampersands and characters outside the Basic Multilingual Plane.
struct OwnExport {
  // Fixture name under tests/fixtures/library/; without its extension it also names the test case.
  const char* file;
  bool crlf;              // lines end in CR LF (a checkout that rewrote them shows here)
  QStringList tracks;     // TrackID|Name|Artist|Album|Genre|Kind|Year|TotalTime
  QStringList playlists;  // PlayListID|Name
  QStringList entries;    // PlayListID|TrackID
};

// gtest finds PrintTo by argument-dependent lookup in this namespace. Failure messages then show
// the fixture file instead of the struct's raw bytes.
void PrintTo(const OwnExport& e, std::ostream* out) { *out << e.file; }

class OwnExportTest : public DbTest, public ::testing::WithParamInterface<OwnExport> {
 protected:
  static QString path() {
    return QStringLiteral(QV_SOURCE_DIR "/tests/fixtures/library/") + GetParam().file;
  }
  // processed("3 tracks and 5") gives the import's line. processed("5") gives the reload's, which
  // reports no track count.
  static QString processed(const QString& what) {
    return "DBLoad: Finished traversing XML.  Processed " + what + " playlists";
  }
};

TEST_P(OwnExportTest, ImportsEveryTrackAndPlaylistAndReloadsThePlaylists) {
  const OwnExport& e = GetParam();
  ASSERT_TRUE(QFileInfo(path()).isReadable()) << "missing fixture " << path().toStdString();
  // Fails if a checkout has rewritten the line ends, which would make the CR LF case stop testing
  // CR LF.
  EXPECT_EQ(qvtest::readFile(path()).contains("\r\n"), e.crlf);
  modMain.itunesfile = path();
  runImport();
  const QString counts = QString::number(e.tracks.size()) + " tracks and " + QString::number(e.playlists.size());
  EXPECT_TRUE(log().contains(processed(counts))) << log().join('\n').toStdString();
  // value() returns an empty string on an empty log instead of failing the way last() would.
  EXPECT_EQ(log().value(log().size() - 1), "DBLoad: Database searches are available");
  // A case-sensitive substring filter, so any line containing "Error" anywhere fails the case.
  EXPECT_EQ(log().filter("Error"), QStringList());
  EXPECT_EQ(rows("select TrackID, Name, Artist, Album, Genre, Kind, Year, TotalTime from Tracks order by TrackID"),
            e.tracks);
  EXPECT_EQ(rows("select PlayListID, Name from PlayLists order by rowid"), e.playlists);
  EXPECT_EQ(rows("select PlayListID, TrackID from PlayListTracks order by rowid"), e.entries);
  EXPECT_EQ(countDatabase(), countLibrary(path()));

  // A reload of the same file must rebuild the same playlist rows in the same order, which shows
  // it reads playlists the way the import does.
  activityLog().clear();
  runReload();
  EXPECT_TRUE(log().contains(processed(QString::number(e.playlists.size()))));
  EXPECT_EQ(log().value(log().size() - 1), "DBLoad: Database searches are available");
  EXPECT_EQ(rows("select PlayListID, Name from PlayLists order by rowid"), e.playlists);
  EXPECT_EQ(rows("select PlayListID, TrackID from PlayListTracks order by rowid"), e.entries);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, OwnExportTest,
    ::testing::Values(
        OwnExport{"master_first_crlf.xml", true,
                  {QString::fromUtf8("21|Say \"Hello\" & Goodbye|Ampersand & Sons|\xF0\x9F\x8E\xB8 Strings|R&B|"
                                     "MPEG audio file|2003|201000"),
                   QString::fromUtf8("22|It's \xF0\x9D\x84\x9E Time|O'Brien|Quotes \"Inside\"|Jazz|AAC audio file|"
                                     "1999|185000"),
                   "23|Plain|Nobody|||MPEG audio file||60000"},
                  {"500|Library", QString::fromUtf8("510|Rock & \"Roll\" \xF0\x9F\x8E\xB8"), "520|Waiting"},
                  {"500|21", "500|22", "500|23", "510|22", "510|21"}},
        OwnExport{"master_second.xml", false,
                  {"31|Morning|Lantern Choir|Dawn|Folk|MPEG audio file|2010|201000",
                   "32|Evening|Lantern Choir|Dusk|Folk|MPEG audio file|2012|240000"},
                  {"600|Library", "610|Nothing Yet", "620|Evenings"},
                  {"600|31", "600|32", "620|32"}},
        OwnExport{"master_third.xml", false,
                  {"41|Static|Signal & Noise||Electronic|MPEG audio file||300000",
                   "43|Tide||Harbor||MPEG audio file|1987|201000"},
                  {"700|Mediathek", "710|Recently Added"},
                  {"700|41", "700|43", "710|43"}},
        OwnExport{"empty_library.xml", false, {}, {"800|Library", "810|Music"}, {}}),
    [](const ::testing::TestParamInfo<OwnExport>& info) {
      // Keeps the text before the first dot, so "master_first_crlf.xml" names the case
      // "master_first_crlf".
      return QString::fromUtf8(info.param.file).section('.', 0, 0).toStdString();
    });

TEST_F(ImportTest, EveryRealExportImportsCompletely) {
  QV_SKIP_WITHOUT_SAMPLES("library");
  const QDir folder(qvtest::sharedFixture("library"));
  // Sorted by name, so the files are checked in a stable order from run to run.
  const QStringList exports = folder.entryList({"*.xml"}, QDir::Files, QDir::Name);
  ASSERT_FALSE(exports.isEmpty());
  for (const QString& name : exports) {
    // Tags every failure inside the loop with the export's file name.
    SCOPED_TRACE(name.toStdString());
    activityLog().clear();
    modMain.itunesfile = folder.filePath(name);
    runImport();
    EXPECT_EQ(log().constLast(), "DBLoad: Database searches are available");
    // Expected counts are read from the same export, so no per-file numbers are kept here.
    EXPECT_EQ(countDatabase(), countLibrary(modMain.itunesfile));
    EXPECT_TRUE(log().filter("Error").isEmpty()) << log().filter("Error").join('\n').toStdString();
  }
}

TEST_F(ImportTest, MissingLibraryLeavesTheOldDatabaseUntouched) {
  modMain.itunesfile = kQuirks;
  runImport();
  activityLog().clear();
  modMain.itunesfile = folder() + "/nowhere.xml";
  // The thread stops before "Loading XML...". It logs only the open failure and that searches are
  // unavailable, and the first import's tables stay as they were.
  runImport();
  EXPECT_EQ(log(), QStringList({"Starting Thread",
                                "DBLoad: Unable to open iTunes Library XML file.  Check preferences",
                                "DBLoad: Database searches not available"}));
  EXPECT_FALSE(modMain.loadcomplete);
  EXPECT_EQ(countDatabase(), countLibrary(kQuirks));
}

TEST_F(ImportTest, BrokenXmlEndsOnTheGeneralFailurePathAndTheNextImportWorks) {
  // The Tracks dict and everything after it is never closed, so parsing fails.
  writeLibrary("<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Tracks</key>\n\t<dict>\n");
  runImport();
  const QStringList lines = log();
  // Exactly four lines: no table step runs before the parse fails.
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines.mid(0, 2), QStringList({"Starting Thread", "DBLoad: Loading XML..."}));
  // Only the shape is checked, because the error number and text come from the parser.
  EXPECT_TRUE(QRegularExpression(R"(^DBLoad: Error \d+:.+ loading database\.$)").match(lines[2]).hasMatch())
      << lines[2].toStdString();
  EXPECT_EQ(lines[3], "DBLoad: Database searches not available");
  EXPECT_FALSE(modMain.loadcomplete);

  // After the failure, a later import with a good file still completes; nothing is left that
  // blocks it.
  activityLog().clear();
  modMain.itunesfile = kQuirks;
  runImport();
  EXPECT_EQ(log().constLast(), "DBLoad: Database searches are available");
}

TEST_F(ImportTest, AParseFaultIsReportedAtItsOffsetInTheFile) {
  // The track's unread pairs come before the fault; the text parsed first has none.
  const QByteArray xml =
      "<?xml version=\"1.0\"?>\n<plist version=\"1.0\">\n<dict>\n\t<key>Tracks</key>\n\t<dict>\n"
      "\t\t<key>1</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>1</integer>\n"
      "\t\t\t<key>Size</key><integer>5730758</integer>\n\t\t\t<key>Date Added</key><date>2010-10-10T17:26:22Z</date>\n"
      "\t\t</dict>\n\t</dict>\n\t<key>Playlists</key>\n\t<array>\n</dict>\n</plist>\n";
  writeLibrary(xml);
  // The expected message is built from pugixml's own result for the same bytes, with
  // parse_embed_pcdata as in the track test below. The check then holds whatever status, text and
  // offset the parser reports.
  pugi::xml_document doc;
  const pugi::xml_parse_result fault =
      doc.load_buffer(xml.constData(), size_t(xml.size()), pugi::parse_default | pugi::parse_embed_pcdata);
  ASSERT_FALSE(fault);
  // Confirms the premise: the fault lies beyond the track's last pair, so an offset counted from
  // somewhere other than the start of the file would not match.
  ASSERT_GT(fault.offset, xml.indexOf("<key>Date Added</key>"));
  runImport();
  // mid(2) skips "Starting Thread" and "Loading XML...".
  EXPECT_EQ(log().mid(2), QStringList({"DBLoad: Error " + QString::number(int(fault.status)) + ":" +
                                           QString::fromUtf8(fault.description()) + " at offset " +
                                           QString::number(fault.offset) + " loading database.",
                                       "DBLoad: Database searches not available"}));
}

class ReloadTest : public DbTest {};

TEST_F(ReloadTest, ReplacesOnlyThePlaylistTables) {
  modMain.itunesfile = kQuirks;
  runImport();
  // Snapshot of the whole Tracks table, to show the reload leaves it untouched.
  const QStringList tracksBefore = rows("select * from Tracks order by TrackID");
  activityLog().clear();
  // The new library has no tracks, and its playlist names track 99, which the database does not
  // have. The reload stores the entry anyway.
  writeLibrary(libraryXml({}, {playlist("Fresh", 900, {11, 99})}));
  modMain.itunesfile = libraryPath();
  runReload();
  // Unlike the import, the database is opened rather than created. Only the two playlist tables
  // are dropped and recreated, and only their five indexes are rebuilt.
  const QStringList expected =
      QStringList{"Starting Thread"} +
      prefixed({"Loading XML...", "XML data loaded OK", "Database opened OK",
                "Attempting to open database...", "Connected OK.  About to reload playlist tables...",
                "PlayLists table dropped", "PlayLists table recreated", "PlayLists Tracks table dropped",
                "PlayLists Tracks table recreated", "Table creation complete.  Importing XML...",
                "Finished traversing XML.  Processed 1 playlists", "About to create indexes...",
                "PlayListTracks TrackID index created", "PlayListTracks PlaylistID index created",
                "PlayListTracks combined index created", "PlayList PlaylistID index created",
                "PlayList Name index created",
                "Playlist table update complete.  Committing and closing database...",
                "Closed database connection. All Done.", "Thread execution time N seconds"}) +
      kOpenedQueryConnection;
  EXPECT_EQ(withoutExecutionTime(log()), expected);
  EXPECT_EQ(rows("select * from Tracks order by TrackID"), tracksBefore);
  EXPECT_EQ(rows("select PlayListID, Name from PlayLists"), QStringList({"900|Fresh"}));
  EXPECT_EQ(rows("select PlayListID, TrackID from PlayListTracks"), QStringList({"900|11", "900|99"}));
  // SQLite's LIKE ignores ASCII case, so 'playlist%' matches both PlayLists and PlayListTracks.
  EXPECT_EQ(rows("select name from sqlite_master where type = 'index' and tbl_name like 'playlist%' order by name"),
            QStringList({"idxPPlayListID", "idxPPlayListName", "idxPTBoth", "idxPTPlayListID", "idxPTTrackID"}));
}

TEST_F(ReloadTest, MissingDatabaseIsNotCreated) {
  modMain.itunesfile = kQuirks;
  runReload();
  // The log stops at the missing-file error, with no "searches not available" line after it.
  EXPECT_EQ(log(), QStringList({"Starting Thread", "DBLoad: Loading XML...", "DBLoad: XML data loaded OK",
                                "DBLoad: Error: Database file Quaverly.sdb does not exist.  Database must be reloaded."}));
  EXPECT_FALSE(QFile::exists(db::databasePath()));
  EXPECT_FALSE(modMain.loadcomplete);
}

TEST_F(ReloadTest, FailingStatementStopsAndClosesTheImportConnection) {
  {
    // A database holding only a Tracks table; the block closes this connection before the reload
    // opens the file.
    sqlite::Connection stray(db::databasePath(), true);
    stray.exec("create table Tracks (TrackID integer)");
  }
  modMain.itunesfile = kQuirks;
  runReload();
  // Dropping PlayLists is the first statement to fail, and the reload stops there.
  EXPECT_EQ(log().constLast(), "DBLoad: Error dropping playlist table: no such table: PlayLists");
  EXPECT_FALSE(modMain.db);
  EXPECT_FALSE(modMain.loadcomplete);
  // No lock is left behind: the next import rebuilds the file.
  activityLog().clear();
  runImport();
  EXPECT_EQ(log().constLast(), "DBLoad: Database searches are available");
}

class OneAtATimeTest : public DbTest {};

TEST_F(OneAtATimeTest, ASecondImportOrReloadOrOpenIsRefusedWhileOneRuns) {
  modMain.itunesfile = kQuirks;
  runImport();
  activityLog().clear();
  // As at start-up with both reload settings on.
  EXPECT_TRUE(DBLoad());
  EXPECT_FALSE(DBPLReload());
  EXPECT_FALSE(DBOpen());
  EXPECT_EQ(log(), QStringList({"Starting Thread",
                                "DBLoad: An import or playlist reload is already running.  Request refused",
                                "The database is being rebuilt; it opens when the rebuild ends"}));
  // Waits up to 20000 ms for the import to end before checking its last line.
  EXPECT_TRUE(qvtest::waitUntil([] { return !db::importRunning(); }, 20000));
  EXPECT_EQ(log().constLast(), "DBLoad: Database searches are available");
  // Only the first request started a thread.
  EXPECT_EQ(log().filter("Starting Thread").size(), 1);
}

class OpenCloseTest : public DbTest {};

// The library says what its owner listens to: no other local user reads the file.
TEST_F(OpenCloseTest, TheDatabaseFileIsForItsOwnerAloneAndTightenedWhenLoose) {
  modMain.itunesfile = kQuirks;
  runImport();
  // The import creates the file readable and writable by its owner only.
  EXPECT_EQ(qvtest::modeOf(db::databasePath()), 0600u);
  EXPECT_TRUE(DBClose());
  // Loosened outside the program, to check that DBOpen tightens an existing file too. encodeName
  // gives the path in the local 8-bit encoding chmod expects.
  ASSERT_EQ(::chmod(QFile::encodeName(db::databasePath()).constData(), 0644), 0);
  EXPECT_TRUE(DBOpen());
  EXPECT_EQ(qvtest::modeOf(db::databasePath()), 0600u);
}

TEST_F(OpenCloseTest, OpenAndCloseLogAndFollowTheFile) {
  // With no database yet, both calls return false and log the first two lines checked below.
  EXPECT_FALSE(DBOpen());
  EXPECT_FALSE(DBClose());
  modMain.itunesfile = kQuirks;
  runImport();
  EXPECT_TRUE(DBClose());
  EXPECT_FALSE(modMain.loadcomplete);
  // Closing rebuilds the page templates without the Genre search, and opening puts it back.
  EXPECT_FALSE(window1.bottomHTML2.contains(R"(value="genre")"));
  EXPECT_TRUE(DBOpen());
  EXPECT_TRUE(modMain.loadcomplete);
  EXPECT_TRUE(window1.bottomHTML2.contains(R"(value="genre")"));
  const QStringList lines = log();
  EXPECT_EQ(lines.mid(0, 2), QStringList({"Error: No database file found.  Please reload", "Error closing database"}));
  EXPECT_EQ(lines.mid(lines.size() - 3),
            QStringList({"Database closed", "Connected to database OK.", "Database searches are available"}));
}

TEST(TrackImportTest, FailedInsertLogsTheStatementWithItsValues) {
  // Removed first so table creation never meets a file from an earlier run.
  const QString path = qvtest::sandboxRoot() + "/failing-insert.sdb";
  QFile::remove(path);
  sqlite::Connection conn(path, true);
  // The CHECK rejects the Name "Bad", which forces the insert to fail.
  conn.exec("Create table Tracks (TrackID integer, Name VarChar CHECK (Name <> 'Bad'), Artist VarChar, "
            "Album VarChar, Genre VarChar, Kind VarChar, Year VarChar, TotalTime VarChar)");
  pugi::xml_document doc;
  doc.load_string("<dict><key>Track ID</key><integer>7</integer><key>Name</key><string>Bad</string>"
                  "<key>Artist</key><string>O'Neil</string></dict>",
                  pugi::parse_default | pugi::parse_embed_pcdata);
  db::TrackImport track(conn);
  track.begin();
  const pugi::xml_node dict = doc.first_child();
  // Steps from key to key: the second next_sibling skips the value. Each key is passed with its
  // value.
  for (pugi::xml_node key = dict.first_child(); key; key = key.next_sibling().next_sibling())
    track.take(key, key.next_sibling());
  QStringList logged;
  track.insert([&](const QString& line) { logged << line; });
  // Every value is quoted as text, TrackID included. The apostrophe in O'Neil is doubled, and keys
  // the dict lacks are inserted as ''.
  EXPECT_EQ(logged, QStringList({"Error importing track:CHECK constraint failed: Name <> 'Bad'SQL was: "
                                 "Insert into Tracks (Name,Artist,TrackID,Album,Year,Genre,Kind,TotalTime) "
                                 "Values  ('Bad','O''Neil','7','','','','','')"}));
}

}  // namespace
}  // namespace dbtest
