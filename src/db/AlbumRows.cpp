#include "db/AlbumRows.h"

#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"
#include "db/RowQueries.h"

namespace db {
namespace {

const char kAlbumColumns[] = "select AlbumID, Album, AlbumArtist, Year, Genre, TrackCount, CoverTrackID from Albums";

AlbumInfoRow albumFrom(const sqlite::Row& row) {
  return {row.text(0), row.text(1), row.text(2), row.text(3), row.text(4), row.text(5).toLongLong(), row.text(6)};
}

std::optional<AlbumInfoRow> firstAlbum(const QString& where, const QVariantList& values) {
  std::optional<AlbumInfoRow> album;
  eachRow(kAlbumColumns + where, values, [&](const sqlite::Row& row) {
    if (!album) album = albumFrom(row);
  });
  return album;
}

// Whether the file has the album table: one imported by an older Quaverly has none until
// its next import, and lists no albums meanwhile.
bool hasAlbumTable() {
  return modMain.idb && sqlite::Statement(*modMain.idb, "select AlbumID from Albums limit 0").isValid();
}

}  // namespace

RowPage<AlbumInfoRow> albumRows(qsizetype limit, qsizetype offset) {
  RowPage<AlbumInfoRow> page;
  if (!hasAlbumTable()) return page;
  // AlbumID follows album artist, then name: the table was filled in that order.
  eachRow(QString(kAlbumColumns) + " order by AlbumID" + limitClause(limit, offset), {},
          [&](const sqlite::Row& row) { page.rows.append(albumFrom(row)); });
  page.total = count("select count(*) from Albums", {});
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

QList<TrackRow> albumTrackRows(const QString& albumId) {
  QList<TrackRow> rows;
  if (!hasAlbumTable()) return rows;
  eachRow("select Tracks.TrackID, Tracks.Name, Tracks.Artist, Tracks.Album from AlbumTracks join Tracks on "
          "Tracks.TrackID = AlbumTracks.TrackID where AlbumTracks.AlbumID = ? order by AlbumTracks.Position",
          {idValue(albumId)},
          [&](const sqlite::Row& row) { rows.append({row.text(0), row.text(1), row.text(2), row.text(3)}); });
  return rows;
}

}  // namespace db
