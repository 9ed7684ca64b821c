#pragma once
// The search index: beside the schema's tables, which it leaves as they are, a copy of
// each track's shown texts and its four searched fields folded (case and accents), in
// search-result order, and an FTS5 trigram index over the folded fields. A search then
// reads only the tracks that hold every three-character piece of the term, already in
// order, instead of folding and sorting every track. Each candidate is still tested
// with the same LIKE pattern as the plain search, so both find exactly the same rows.
#include <QString>
#include <QVariantList>
#include <optional>

#include "db/Sqlite.h"

namespace db {

// The field a search looks in.
enum class SearchField { Name, Artist, Album, Genre };

// The longest search term taken, in characters. Matching costs grow with the term: one of
// 60 KB held the loop for a second. A longer one is refused with kSearchTermTooLong.
inline constexpr qsizetype kMaxSearchTermLength = 256;
inline constexpr char kSearchTermTooLong[] = "The search term is too long: at most 256 characters.";

// Builds (or rebuilds) the search index from the Tracks table in one transaction.
// Returns why it could not, leaving no partial index behind; nothing when it is built.
std::optional<QString> buildSearchIndex(sqlite::Connection& db);

// Whether this connection can search through the index: it exists and this SQLite can
// read it.
bool searchIndexUsable(const sqlite::Connection& db);

struct SearchStatement {
  QString sql;
  QVariantList values;
};

// The tracks whose field, folded, is LIKE "%" + foldedTerm + "%", ordered by artist and
// then name (ties in library order), through the index. Columns: artist, name, trackid,
// and album when withAlbum. The caller may append a limit.
SearchStatement indexedSearch(SearchField field, const QString& foldedTerm, bool withAlbum);
// Where those tracks come from, for a query of one's own: " from ... where ...", with
// TrackSearch's columns at hand (Artist, Name, Album, TrackID), in no particular order.
SearchStatement indexedSearchFrom(SearchField field, const QString& foldedTerm);
// The number of those tracks.
SearchStatement indexedSearchCount(SearchField field, const QString& foldedTerm);
// Of those tracks, in the same order, the rank and the TrackID of those ranked after a
// rank and at most a number of them: bind both, in that order, after the values.
SearchStatement indexedSearchIdsAfter(SearchField field, const QString& foldedTerm);

}  // namespace db
