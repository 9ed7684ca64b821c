/*
 * Reads the album table into rows through eachRow, binding every value as a parameter. Each reader
 * first checks that Albums exists, and returns an empty page, nothing or an empty list when it
 * does not. albumRows builds its conditions and their bound values side by side, in placeholder
 * order, and counts with the same conditions.
 */
#include "db/AlbumRows.h"

#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"
#include "db/RowQueries.h"

namespace db {
namespace {

const char kAlbumColumns[] = "select AlbumID, Album, AlbumArtist, Year, Genre, TrackCount, CoverTrackID from Albums";

AlbumInfoRow albumFrom(const sqlite::Row& row) {
  // Columns come in kAlbumColumns order. TrackCount arrives as text, and toLongLong turns one that
  // is not a number into 0.
  return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5).toLongLong(), row.text(6)};
}

std::optional<AlbumInfoRow> firstAlbum(const QString& where, const QVariantList& values) {
  std::optional<AlbumInfoRow> album;
  eachRow(kAlbumColumns + where, values, [&](const sqlite::Row& row) {
    // Only the first row is kept. The name-only lookup orders by AlbumID, so its first row is the
    // lowest id.
    if (!album) album = albumFrom(row);
  });
  return album;
}

// Whether the file has the album table: one imported by an older Quaverly has none until
// its next import, and lists no albums meanwhile.
bool hasAlbumTable() {
  // A null idb means there is no table. Otherwise, a select of no rows prepares only when the
  // table and its column exist.
  return modMain.idb && sqlite::Statement(*modMain.idb, "select AlbumID from Albums limit 0").isValid();
}

}  // namespace

RowPage<AlbumInfoRow> albumRows(qsizetype limit, qsizetype offset, const AlbumFilter& filter) {
  RowPage<AlbumInfoRow> page;
  if (!hasAlbumTable()) return page;
  // Albums with a track whose column %1 holds the value %2.
  static const QString withTrackWhere =
      "AlbumID in (select AlbumTracks.AlbumID from Tracks join AlbumTracks on AlbumTracks.TrackID = "
      "Tracks.TrackID where Tracks.%1 = %2)";
  static const QString artistName = "(select ArtistName from Artists where ArtistID = ?)";
  QStringList conditions;
  QVariantList values;
  if (filter.genre) {
    conditions << withTrackWhere.arg("Genre", "?");
    values << *filter.genre;
  }
  if (filter.artistId) {
    conditions << "(AlbumArtist = " + artistName + " or " + withTrackWhere.arg("Artist", artistName) + ")";
    // The artist id is bound twice, once for each artistName subquery. With genre and artist both
    // set, values are genre, id, id, which matches the three placeholders left to right.
    values << idValue(*filter.artistId) << idValue(*filter.artistId);
  }
  const QString where = conditions.isEmpty() ? QString() : " where " + conditions.join(" and ");
  // AlbumID follows album artist, then name: the table was filled in that order.
  const QString order = filter.order == AlbumOrder::ByName
                            ? " order by Album collate nocase, AlbumArtist collate nocase, AlbumID"
                            : " order by AlbumID";
  eachRow(kAlbumColumns + where + order + limitClause(limit, offset), values,
          [&](const sqlite::Row& row) { page.rows.append(albumFrom(row)); });
  // This uses the same where and values without order or limit, so total counts every album the
  // filter passes, not just this page.
  page.total = count("select count(*) from Albums" + where, values);
  return page;
}

std::optional<AlbumInfoRow> albumRow(const QString& albumId) {
  if (!hasAlbumTable()) return std::nullopt;
  return firstAlbum(" where AlbumID = ?", {idValue(albumId)});
}

std::optional<AlbumInfoRow> albumNamed(const QString& name, const QString& artist) {
  if (!hasAlbumTable()) return std::nullopt;
  return firstAlbum(" where Album = ? and AlbumArtist = ?", {name, artist});
}

std::optional<AlbumInfoRow> albumNamed(const QString& name) {
  if (!hasAlbumTable()) return std::nullopt;
  return firstAlbum(" where Album = ? order by AlbumID", {name});
}

QList<TrackRow> albumTrackRows(const QString& albumId) {
  QList<TrackRow> rows;
  for (const AlbumEntryRow& entry : albumEntryRows(albumId)) rows.append(entry.track);
  return rows;
}

QList<AlbumEntryRow> albumEntryRows(const QString& albumId) {
  QList<AlbumEntryRow> rows;
  if (!hasAlbumTable()) return rows;
  eachRow("select Tracks.TrackID, Tracks.Name, Tracks.Artist, Tracks.Album, TrackNumbers.DiscNumber, "
          "TrackNumbers.TrackNumber, Tracks.TotalTime from AlbumTracks join Tracks on Tracks.TrackID = "
          "AlbumTracks.TrackID left join TrackNumbers on TrackNumbers.TrackID = Tracks.TrackID where "
          "AlbumTracks.AlbumID = ? order by AlbumTracks.Position",
          {idValue(albumId)}, [&](const sqlite::Row& row) {
            bool timed = false;
            // A length is kept only when it parses and is above 0. An empty or zero time gives
            // none.
            const qint64 ms = row.text(6).toLongLong(&timed);
            // Without a TrackNumbers row the left join gives no numbers, and toInt reads them as
            // 0.
            rows.append({{row.text(0), row.text(1), row.text(2), row.text(3)},
                         row.text(4).toInt(),
                         row.text(5).toInt(),
                         timed && ms > 0 ? std::optional<qint64>(ms) : std::nullopt});
          });
  return rows;
}

}  // namespace db
