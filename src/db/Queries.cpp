/*
 * Runs each database page's query on the query connection through queryRows or eachRow, appending
 * the PageWindow's limit clause after the ORDER BY so that paging follows the sorted order.
 * Searches fold the term and pick the indexed statement when modMain.idb has a search index, else
 * the plain one. On page 1, an indexed search may count its matches and defer reading their ids
 * instead of reading every row.
 */
#include "db/Queries.h"

#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"
#include "db/SQLiteQueryResultHandler.h"
#include "db/SearchFold.h"
#include "db/SearchIndex.h"
#include "db/SearchMatchIds.h"

namespace {

// Columns: artistname, artistid.
db::ArtistRow artistRow(const sqlite::Row& row) { return {row.text(1), row.text(0)}; }

// Compared ignoring case, so "ARTIST" gives Artist; any other type, such as "name" or an unknown
// word, falls back to Name.
db::SearchField searchField(const QString& type) {
  if (type.compare("artist", Qt::CaseInsensitive) == 0) return db::SearchField::Artist;
  if (type.compare("genre", Qt::CaseInsensitive) == 0) return db::SearchField::Genre;
  if (type.compare("album", Qt::CaseInsensitive) == 0) return db::SearchField::Album;
  return db::SearchField::Name;
}

}  // namespace

namespace db {

// first counts from 1: with 20 rows a page, page 3 has first 41 and skips 40 rows.
QString PageWindow::sql() const {
  return limits() ? limitClause(size, first - 1) : QString();
}

// The playlist id is bound through idValue, and the window is appended after ORDER BY so that it
// cuts the sorted list.
QList<TrackRow> playlistTracks(const QString& playlistId, PageWindow window) {
  return queryRows("SELECT Tracks.Artist, Tracks.Name, Tracks.TrackID FROM Tracks INNER JOIN "
                   "PlayListTracks ON Tracks.TrackID = PlayListTracks.TrackID WHERE "
                   "PlayListTracks.PlayListID=? ORDER BY Tracks.Artist, Tracks.Name" +
                       window.sql(),
                   {idValue(playlistId)}, trackRow);
}

}  // namespace db

// The row is built from column 1 (playlistid) and then column 0 (name).
QList<db::PlaylistRow> DBQueryListPlayLists() {
  return db::queryRows("select name, playlistid from playlists order by name", {},
                       +[](const sqlite::Row& row) { return db::PlaylistRow{row.text(1), row.text(0)}; });
}

QStringList DBQueryListGenres() {
  return db::queryRows("select GenreName from Genres order by GenreName", {},
                       +[](const sqlite::Row& row) { return row.text(0); });
}

// An unknown playlist id gives an empty name through value_or.
db::PlaylistPage DBQueryShowPlayList(const QString& playlistId, db::PageWindow window) {
  return {db::playlistName(playlistId).value_or(QString()), db::playlistTracks(playlistId, window)};
}

db::SearchPage DBQuerySearchTrack(const QString& term, const QString& type, db::PageWindow window, bool pageOne) {
  db::SearchPage page;
  page.libraryId = db::libraryPlaylistRowId();
  // A "+" becomes a blank before folding, so "Cafe+Del+Mar" searches for "cafe del mar".
  const QString folded = db::searchFold(QString(term).replace('+', ' '));
  const db::SearchField field = searchField(type);
  page.withAlbum = field == db::SearchField::Album;
  // The index is used only when a connection exists and reports a search index; otherwise the
  // plain search runs.
  const bool indexed = modMain.idb && modMain.idb->hasSearchIndex();
  const db::SearchStatement search = indexed ? db::indexedSearch(field, folded, page.withAlbum)
                                             : db::plainSearch(field, folded, page.withAlbum);
  // With paging on, a page shows its first window.size rows; every row's id is recorded
  // for the search-results playlist.
  const auto take = [&](const sqlite::Row& row) {
    const db::TrackRow track = db::trackRow(row);
    // With a size of 20, rows 1 to 20 go into shown, and every later row adds only its id and the
    // count.
    if (window.size <= 0 || page.TrackCount < window.size) page.shown.append(track);
    page.TrackArray.append(track.id);
    ++page.TrackCount;
  };
  // Page 1 of an indexed search reads at most one page of rows.
  if (pageOne && window.size > 0 && indexed) {
    // The index counts the matches without reading them: page 1 reads only the rows it
    // shows, and the results playlist reads every id once the page has been sent.
    db::eachRow(search.sql + " limit " + QString::number(window.size), search.values, take);
    // Fewer than size rows means every match has already been read. Exactly size rows, say 20, may
    // hide more, so the index counts them (perhaps 57) and the ids are read later.
    if (page.TrackCount == window.size) {
      page.TrackCount = db::indexedSearchMatches(*modMain.idb, field, folded);
      page.TrackArray = TrackIds::readLater(db::indexedSearchIds(*modMain.idb, field, folded), page.TrackCount);
    }
    return page;
  }
  // Page 1 of the plain search fetches every match, so that the results playlist gets
  // them all: it reads every track to sort them anyway.
  db::eachRow(search.sql + (pageOne ? QString() : window.sql()), search.values, take);
  return page;
}

// On the query connection lower() is the search fold, so folding the genre the same way makes case
// and accents not matter.
QList<db::ArtistRow> DBQueryBrowseGenre(const QString& genre, db::PageWindow window) {
  return db::queryRows("select distinct artists.artistname, artists.artistid  from artists, tracks where "
                       "artists.artistname = tracks.artist and lower(tracks.genre)=? order by "
                       "artists.artistname" +
                           window.sql(),
                       {db::searchFold(genre)}, artistRow);
}

QList<db::ArtistRow> DBQueryArtistBrowser(db::PageWindow window) {
  return db::queryRows("select distinct artists.artistname, artists.artistid  from artists order by "
                       "artists.artistname" +
                           window.sql(),
                       {}, artistRow);
}

// The optional genre adds a second placeholder after the artist id; values are appended in the
// same order as the placeholders.
db::ArtistTracks DBQueryBrowseArtist(const QString& artistId, const std::optional<QString>& genre,
                                     db::PageWindow window) {
  db::ArtistTracks page;
  page.libraryId = db::libraryPlaylistRowId();
  QString sql = "SELECT tracks.artist, tracks.name, tracks.trackid FROM tracks, artists where tracks.artist = "
                "artists.artistname and artists.artistid =?";
  QVariantList values{db::idValue(artistId)};
  if (genre) {
    sql += " and lower(tracks.genre) = ?";
    values << db::searchFold(*genre);
  }
  page.tracks = db::queryRows(sql + " order by tracks.artist, tracks.name" + window.sql(), values, db::trackRow);
  return page;
}
