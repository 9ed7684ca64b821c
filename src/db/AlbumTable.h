#pragma once
// The album table, built beside the schema's tables (which it leaves as they are) in the
// step that builds the search index: one row an album (its name, its album artist, year,
// track count, genre and the track whose picture is its cover), and each album's tracks
// in disc and track order.
#include <QString>
#include <optional>

#include "db/Sqlite.h"

namespace db {

// Builds (or rebuilds) Albums and AlbumTracks from Tracks and TrackNumbers in one
// savepoint. Returns why it could not, leaving no partial table behind; nothing when
// they are built.
std::optional<QString> buildAlbumTable(sqlite::Connection& db);

}  // namespace db
