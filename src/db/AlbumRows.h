#pragma once
// The albums as structured rows, from the album table that the import builds beside
// the schema's tables (AlbumTable.h): for programs rather than pages, every value bound.
#include <QList>
#include <QString>
#include <optional>

#include "db/LibraryRows.h"

namespace db {

struct AlbumInfoRow {
  QString id, name, artist, year, genre;
  qsizetype trackCount = 0;
  QString coverTrackId;  // the track whose picture is the album's cover (the player's "art")
};

// The albums by album artist, then name: limit of them after offset. Empty when the
// album table is missing.
RowPage<AlbumInfoRow> albumRows(qsizetype limit, qsizetype offset);
// One album, or nothing when there is no such album.
std::optional<AlbumInfoRow> albumRow(const QString& albumId);
// The album with this name and album artist, or nothing.
std::optional<AlbumInfoRow> albumNamed(const QString& name, const QString& artist);
// The album's tracks in disc and track order.
QList<TrackRow> albumTrackRows(const QString& albumId);

}  // namespace db
