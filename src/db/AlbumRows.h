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

enum class AlbumOrder { ByArtist, ByName };

// Which albums a list holds, and in which order.
struct AlbumFilter {
  std::optional<QString> genre;     // those with a track of this genre
  std::optional<QString> artistId;  // those by this artist, or with a track of theirs
  AlbumOrder order = AlbumOrder::ByArtist;  // album artist then name, or name then artist
};

// The albums the filter lets through, in its order: limit of them after offset. Empty
// when the album table is missing.
RowPage<AlbumInfoRow> albumRows(qsizetype limit, qsizetype offset, const AlbumFilter& filter = {});
// One album, or nothing when there is no such album.
std::optional<AlbumInfoRow> albumRow(const QString& albumId);
// The album with this name and album artist, or nothing.
std::optional<AlbumInfoRow> albumNamed(const QString& name, const QString& artist);
// The first album with this name, by album artist, or nothing.
std::optional<AlbumInfoRow> albumNamed(const QString& name);
// The album's tracks in disc and track order.
QList<TrackRow> albumTrackRows(const QString& albumId);

// A track of an album with its numbers and length as the library gives them.
struct AlbumEntryRow {
  TrackRow track;
  int disc = 0, number = 0;  // 0 when the library gives none
  std::optional<qint64> durationMs;
};
// The same tracks, in the same order, with their numbers.
QList<AlbumEntryRow> albumEntryRows(const QString& albumId);

}  // namespace db
