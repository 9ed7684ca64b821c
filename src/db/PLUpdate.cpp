/*
 * Assembles the plan that LibraryImport runs to reload the playlists, with rebuild and readTracks
 * both off. The steps drop and recreate PlayLists and PlayListTracks, then drop EntryOrder if it
 * exists and recreate it. Tracks is never touched. The library is walked inside one transaction,
 * and the playlist indexes and the EntryOrder index are built only after the commit.
 */
#include "db/PLUpdate.h"

#include "db/SchemaSteps.h"

namespace db {
namespace {

std::vector<ImportStep> reloadSteps() {
  std::vector<ImportStep> steps = {
      {"", "drop table PlayLists", "PlayLists table dropped", "Error dropping playlist table: "},
      schema::createPlayListsTable("PlayLists table recreated"),
      {"", "drop table PlayListTracks", "PlayLists Tracks table dropped",
       "Error dropping PlayLists Tracks table: "},
      schema::createPlayListTracksTable("PlayLists Tracks table recreated"),
      {"", "drop table if exists EntryOrder", "", "Error dropping playlist order table: "},
      schema::createEntryOrderTable(),
      schema::beginTransaction("Table creation complete.  Importing XML..."),
      schema::walkLibrary(),
      schema::commitTransaction("Finished traversing XML.  Processed {playlists} playlists"),
  };
  // The five playlist indexes are moved in after the commit, with "About to create indexes..."
  // logged ahead of the first.
  for (ImportStep& step : schema::playlistIndexes("About to create indexes..."))
    steps.push_back(std::move(step));
  // The EntryOrder index comes last, once its table has been filled.
  steps.push_back(schema::indexEntryOrder());
  return steps;
}

}  // namespace

PLUpdate::PLUpdate()
    : LibraryImport(ImportPlan{
          .rebuild = false,
          .readTracks = false,
          .openFailed = "Error: Database could not be opened. Database searches not available",
          .opened = {"Database opened OK", "Attempting to open database...",
                     "Connected OK.  About to reload playlist tables..."},
          .steps = reloadSteps(),
          .complete = "Playlist table update complete.  Committing and closing database...",
      }) {}

}  // namespace db
