/*
 * Lists, in order, the steps of a full database rebuild and hands them to LibraryImport in an
 * ImportPlan. The steps create the tables, walk the library inside one transaction, index the
 * filled tables, and then derive the Genres and Artists tables from Tracks. The schema:: helpers
 * supply the steps that are built outside this file.
 */
#include "db/DBLoad.h"

#include "db/SchemaSteps.h"

namespace db {
namespace {

std::vector<ImportStep> importSteps() {
  // Each braced step gives, in order, a line logged before it, its SQL, a line logged on success
  // and the prefix of its error line; every table is created before the transaction in which the
  // walk fills them.
  std::vector<ImportStep> steps = {
      {"",
       "Create table Tracks (TrackID integer, Name VarChar, Artist VarChar, Album VarChar, Genre "
       "VarChar, Kind VarChar, Year VarChar, TotalTime VarChar)",
       "Tracks table created", "Error creating tracks table: "},
      schema::createPlayListsTable("PlayLists table created"),
      schema::createPlayListTracksTable("PlayLists Tracks table created"),
      {"", "Create table Genres (GenreName VarChar)", "Genres table created",
       "Error creating Genres table: "},
      {"", "CREATE TABLE Artists(ArtistName VarChar, ArtistID INTEGER PRIMARY KEY)",
       "Artists table created", "Error creating Artists table: "},
      {"",
       "create table TrackNumbers (TrackID integer, AlbumArtist VarChar, DiscNumber integer, TrackNumber "
       "integer, ArtworkCount integer)",
       "", "Error creating track numbers table: "},
      schema::createEntryOrderTable(),
      schema::beginTransaction("Database creation complete.  Importing XML..."),
      schema::walkLibrary(),
      schema::commitTransaction(
          "Finished traversing XML.  Processed {tracks} tracks and {playlists} playlists"),
      {"About to create indexes...", "create index idxTrackID on Tracks(TrackID)",
       "TrackID index created", "Error creating TrackID index: "},
      {"", "create index idxName on Tracks(Name)", "Name index created",
       "Error creating name index: "},
      {"", "create index idxArtist on Tracks(Artist)", "Artist index created",
       "Error creating artist index: "},
      {"", "create index idxGenre on Tracks(Genre)", "Genre index created",
       "Error creating Genre index: "},
  };
  // Indexes are built only after the commit, once the tables hold all their rows.
  for (ImportStep& step : schema::playlistIndexes("")) steps.push_back(std::move(step));
  steps.push_back(schema::indexEntryOrder());
  steps.push_back({"", "create index idxTNTrackID on TrackNumbers(TrackID)", "", "Error creating track numbers index: "});
  // These go last: each selects distinct values from Tracks, which is full only after the walk's
  // commit, and each new table is indexed right after it is loaded.
  steps.insert(steps.end(), {
      {"", "insert into Genres(GenreName) select distinct genre from tracks", "Genre table loaded",
       "Error creating loading genres: "},
      {"", "create index idxGName on Genres(GenreName)", "Genre Name index created",
       "Error creating Genre name index: "},
      {"", "insert into artists (artistname) select distinct artist from tracks",
       "Artist table loaded", "Error loading artists table: "},
      {"", "create index idxAName on Artists(ArtistName)", "Artist Name index created",
       "Error creating Artist name index: "},
  });
  return steps;
}

}  // namespace

// rebuild and readTracks are both set here; importSteps() builds a fresh list of steps for each
// DBLoad.
DBLoad::DBLoad()
    : LibraryImport(ImportPlan{
          .rebuild = true,
          .readTracks = true,
          .openFailed = "Error: Database could not be created. Database searches not available",
          .opened = {"Database created OK", "Attempting to open database...",
                     "Connected OK.  About to create tables..."},
          .steps = importSteps(),
          .complete = "Database update complete.  Committing and closing database...",
      }) {}

}  // namespace db
