#pragma once
// The ids of an indexed search, read after its page has been answered: page 1 reads only
// the rows it shows and counts the rest, and the search-results playlist reads their ids
// here, a slice at a time, each slice resuming after the rank where the last one ended.
#include <memory>

#include "app/TrackIds.h"
#include "db/SearchIndex.h"

namespace db {

// The search for foldedTerm in field on the database file at databasePath, as the index
// holding it is now: should the index be rebuilt meanwhile (an import or a playlist
// reload), its ranks mean other tracks and no more ids are read.
std::shared_ptr<const TrackIdSource> indexedSearchIds(const sqlite::Connection& db, SearchField field,
                                                      const QString& foldedTerm);

// The number of tracks the search finds.
qsizetype indexedSearchMatches(const sqlite::Connection& db, SearchField field, const QString& foldedTerm);

}  // namespace db
