/*
 * Each function returns an ImportStep: the line logged before, the SQL, the line logged on
 * success, and the error prefix. An empty string stands where there is no line. The full import
 * and the playlist reload share these steps.
 */
#include "db/SchemaSteps.h"

namespace db::schema {

ImportStep createPlayListsTable(const QString& success) {
  return {"", "Create table PlayLists (PlayListID integer, Name VarChar)", success,
          "Error creating playlist table: "};
}

ImportStep createPlayListTracksTable(const QString& success) {
  return {"", "Create table PlayListTracks (TrackID integer,PlayListID integer)", success,
          "Error creating PlayLists Tracks table: "};
}

// Both the begin step and the commit step name the transaction docreate.
ImportStep beginTransaction(const QString& before) {
  return {before, "begin transaction docreate", "", "Error beginning SQL transaction: "};
}

// An empty step: it has no statement and no log lines, and it only marks where the library walk
// falls inside the transaction.
ImportStep walkLibrary() { return {}; }

ImportStep commitTransaction(const QString& success) {
  return {"", "commit transaction docreate", success, "Error comitting SQL transaction: "};
}

// Only the first index carries `before`; each index logs its own success line.
std::vector<ImportStep> playlistIndexes(const QString& before) {
  return {
      {before, "create index idxPTTrackID on PlayListTracks(TrackID)",
       "PlayListTracks TrackID index created", "Error creating PlayListTracks TrackID index: "},
      {"", "create index idxPTPlayListID on PlayListTracks(PlayListID)",
       "PlayListTracks PlaylistID index created",
       "Error creating PlayListTracks PlaylistID index: "},
      {"", "create index idxPTBoth on PlayListTracks(PlayListID,TrackID)",
       "PlayListTracks combined index created", "Error creating PlayListTracks combined index: "},
      {"", "create index idxPPlayListID on Playlists(PlayListID)",
       "PlayList PlaylistID index created", "Error creating PlayList PlaylistID index: "},
      {"", "create index idxPPlayListName on Playlists(Name)", "PlayList Name index created",
       "Error creating PlayList name index: "},
  };
}

// This table and its index have success lines left empty, so they log nothing when they succeed.
ImportStep createEntryOrderTable() {
  return {"", "create table EntryOrder (PlayListID integer, Position integer, TrackID integer)", "",
          "Error creating playlist order table: "};
}

ImportStep indexEntryOrder() {
  return {"", "create index idxEOBoth on EntryOrder(PlayListID, Position)", "", "Error creating playlist order index: "};
}

}  // namespace db::schema
