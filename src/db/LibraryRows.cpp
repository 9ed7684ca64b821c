/*
 * Reads the track database through the query connection and returns its results as plain row
 * structs, with every caller value passed as a bound parameter. Most functions build one
 * statement, run it through eachRow and copy each row's columns into a TrackRow, ArtistRow or
 * AlbumRow. Paged queries also run a second count query so the caller gets the full match count
 * beside one page. Searches are built through the search index when the query connection has one,
 * and through a LIKE scan of the tracks otherwise.
 */
#include "db/LibraryRows.h"

#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"
#include "db/Queries.h"
#include "db/SQLiteQueryResultHandler.h"
#include "db/RowQueries.h"
#include "db/SearchFold.h"
#include "db/SearchMatchIds.h"

namespace db {
namespace {

// Only these fixed column names are ever pasted into the SQL text; Name, and any value not listed,
// maps to "name".
QString trackColumn(SearchField field) {
  switch (field) {
    case SearchField::Artist: return QStringLiteral("artist");
    case SearchField::Album: return QStringLiteral("album");
    case SearchField::Genre: return QStringLiteral("genre");
    case SearchField::Name: break;
  }
  return QStringLiteral("name");
}

// The term is folded the same way as the search index's text and wrapped for a substring match, so
// "Beat" becomes "%" + searchFold("Beat") + "%".
QString likePattern(const QString& term) { return "%" + searchFold(term) + "%"; }

// Checked on each call, so a search made before the query connection exists falls back to the
// plain LIKE statements.
bool indexed() { return modMain.idb && modMain.idb->hasSearchIndex(); }

}  // namespace

// Only the first row's first column is kept and later rows are ignored; with no rows the result is
// empty.
std::optional<QString> firstText(const QString& sql, const QVariantList& values) {
  std::optional<QString> first;
  eachRow(sql, values, [&](const sqlite::Row& row) {
    if (!first) first = row.text(0);
  });
  return first;
}

qsizetype count(const QString& sql, const QVariantList& values) {
  // No row gives "0", and text that is not a number also converts to 0, so a failed count reads as
  // zero matches.
  return firstText(sql, values).value_or(QStringLiteral("0")).toLongLong();
}

QString limitClause(qsizetype limit, qsizetype offset) {
  return " limit " + QString::number(limit) + " offset " + QString::number(offset);
}

QVariant idValue(const QString& id) {
  bool ok = false;
  // Spaces around the number are allowed: " 42 " binds 42, while "abc" or "" binds a null
  // QVariant.
  const qint64 number = id.trimmed().toLongLong(&ok);
  return ok ? QVariant(number) : QVariant();
}

TrackRow trackRow(const sqlite::Row& row) {
  // The columns arrive as artist, name, trackid, so they are reordered into the struct's id,
  // title, artist: a row ("Abba", "SOS", "17") gives id "17", title "SOS", artist "Abba".
  return {row.text(2), row.text(1), row.text(0), row.columnCount() > 3 ? row.text(3) : QString()};
}

SearchStatement plainSearch(SearchField field, const QString& foldedTerm, bool withAlbum) {
  const QString select = withAlbum ? "SELECT tracks.artist, tracks.name, tracks.trackid, tracks.album FROM tracks"
                                   : "SELECT tracks.artist, tracks.name, tracks.trackid FROM tracks";
  return {select + " where lower(tracks." + trackColumn(field) + ") like ? order by tracks.artist, tracks.name",
          {"%" + foldedTerm + "%"}};
}

std::optional<QString> playlistName(const QString& playlistId) {
  return lastValue("SELECT playlists.name FROM playlists WHERE playlists.playlistid = ?", {idValue(playlistId)});
}

// In playlist order, the entries' places come from EntryOrder; a playlist that has none
// there (the search results, which the builder adds later) keeps the order its entries
// were added in.
RowPage<TrackRow> playlistTrackRows(const QString& playlistId, qsizetype limit, qsizetype offset, PlaylistOrder order) {
  const QString from =
      " FROM Tracks INNER JOIN PlayListTracks ON Tracks.TrackID = PlayListTracks.TrackID WHERE "
      "PlayListTracks.PlayListID = ?";
  const QVariantList values{idValue(playlistId)};
  QString sql = "SELECT Tracks.TrackID, Tracks.Name, Tracks.Artist, Tracks.Album" + from + " ORDER BY Tracks.Artist, Tracks.Name";
  if (order == PlaylistOrder::Playlist) {
    // The extra count decides the source of the order: a playlist with EntryOrder rows is read by
    // Position, and any other keeps PlayListTracks insertion order.
    sql = count("select count(*) from EntryOrder where PlayListID = ?", values) > 0
              ? "select Tracks.TrackID, Tracks.Name, Tracks.Artist, Tracks.Album from EntryOrder join Tracks on "
                "Tracks.TrackID = EntryOrder.TrackID where EntryOrder.PlayListID = ? order by EntryOrder.Position"
              : "SELECT Tracks.TrackID, Tracks.Name, Tracks.Artist, Tracks.Album" + from + " ORDER BY PlayListTracks.rowid";
  }
  RowPage<TrackRow> page;
  // These statements select TrackID, Name, Artist, Album in that order, unlike the trackRow
  // layout, so the row is built directly.
  eachRow(sql + limitClause(limit, offset), values,
          [&](const sqlite::Row& row) { page.rows.append({row.text(0), row.text(1), row.text(2), row.text(3)}); });
  // The total counts the playlist's PlayListTracks entries whichever order was chosen, so it
  // ignores limit and offset.
  page.total = count("SELECT count(*)" + from, values);
  return page;
}

QString libraryPlaylistRowId() {
  return lastValue("SELECT playlists.playlistid FROM playlists WHERE playlists.name = 'Library'").value_or(QString());
}

RowPage<TrackRow> searchTrackRows(SearchField field, const QString& term, qsizetype limit, qsizetype offset) {
  const QString folded = searchFold(term);
  RowPage<TrackRow> page;
  const SearchStatement search = indexed() ? indexedSearch(field, folded, true) : plainSearch(field, folded, true);
  eachRow(search.sql + limitClause(limit, offset), search.values,
          [&](const sqlite::Row& row) { page.rows.append(trackRow(row)); });
  // The total counts every match, not just this page.
  if (indexed()) {
    page.total = indexedSearchMatches(*modMain.idb, field, folded);
  } else {
    page.total = count("select count(*) from tracks where lower(tracks." + trackColumn(field) + ") like ?",
                       {likePattern(term)});
  }
  return page;
}

QStringList searchTrackIds(SearchField field, const QString& term) {
  const QString folded = searchFold(term);
  const SearchStatement search = indexed() ? indexedSearch(field, folded, false) : plainSearch(field, folded, false);
  QStringList ids;
  // Column 2 is trackid in both the indexed and the plain statement, and no limit is added, so
  // every match is returned.
  eachRow(search.sql, search.values, [&](const sqlite::Row& row) { ids.append(row.text(2)); });
  return ids;
}

QList<ArtistRow> searchArtistRows(const QString& term, qsizetype limit) {
  // A few thousand artists even in a large library: folding each is cheap.
  QList<ArtistRow> rows;
  eachRow("select artistid, artistname from artists where lower(artistname) like ? order by artistname" +
              limitClause(limit, 0),
          {likePattern(term)}, [&](const sqlite::Row& row) { rows.append({row.text(0), row.text(1)}); });
  return rows;
}

QList<AlbumRow> searchAlbumRows(const QString& term, qsizetype limit) {
  QList<AlbumRow> rows;
  // One row per album name; min(artist) picks a single artist when several tracks of that album
  // have different artists, and empty album names are left out.
  const auto take = [&](const sqlite::Row& row) { rows.append({row.text(0), row.text(1)}); };
  const QString tail = " group by album order by album" + limitClause(limit, 0);
  if (indexed()) {
    // Through the trigram index, or for a short term along the album index, which
    // stops at the limit.
    const SearchStatement from = indexedSearchFrom(SearchField::Album, searchFold(term));
    // The " and " that follows requires from.sql to end inside a WHERE clause.
    eachRow("select TrackSearch.Album as album, min(TrackSearch.Artist)" + from.sql + " and TrackSearch.Album <> ''" +
                tail,
            from.values, take);
  } else {
    eachRow("select album, min(artist) from tracks where album <> '' and lower(album) like ?" + tail,
            {likePattern(term)}, take);
  }
  return rows;
}

std::optional<QString> artistName(const QString& artistId) {
  // When several artists share an id, only the first row's name is returned.
  return firstText("select artistname from artists where artistid = ?", {idValue(artistId)});
}

std::optional<QString> artistIdNamed(const QString& name) {
  return firstText("select artistid from artists where artistname = ?", {name});
}

QList<TrackRow> artistTrackRows(const QString& artistId, const std::optional<QString>& genre) {
  QString sql =
      "select tracks.artist, tracks.name, tracks.trackid, tracks.album from tracks, artists where "
      "tracks.artist = artists.artistname and artists.artistid = ?";
  QVariantList values{idValue(artistId)};
  if (genre) {
    // An exact match on the folded genre, not a substring match like the searches.
    sql += " and lower(tracks.genre) = ?";
    values << searchFold(*genre);
  }
  return queryRows(sql + " order by tracks.name", values, trackRow);
}

}  // namespace db
