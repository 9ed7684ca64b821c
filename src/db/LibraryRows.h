#pragma once
// The track database as structured rows, which the pages and the API share: every value
// bound, nothing rendered. The page queries (db/Queries.h) return these rows too.
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

#include "db/SearchIndex.h"

namespace sqlite { class Row; }

namespace db {

struct PlaylistRow {
  QString id, name;
};

struct TrackRow {
  QString id, title, artist, album;
};

struct ArtistRow {
  QString id, name;
};

struct AlbumRow {
  QString name, artist;
};

// A page of rows and how many there are in all.
template <typename Row>
struct RowPage {
  QList<Row> rows;
  qsizetype total = 0;
};

// Ids are numbers; anything else binds NULL, which matches no row.
QVariant idValue(const QString& id);
// A track of a row whose columns are artist, name, trackid and, when there is a
// fourth, album.
TrackRow trackRow(const sqlite::Row& row);
// " limit <limit> offset <offset>".
QString limitClause(qsizetype limit, qsizetype offset);
// Without the search index: the tracks whose field, folded, holds the folded term,
// ordered by artist and then name. Columns: artist, name, trackid, and album when
// withAlbum. The caller may append a limit.
SearchStatement plainSearch(SearchField field, const QString& foldedTerm, bool withAlbum);

// The playlist's name, or nothing when there is no such playlist.
std::optional<QString> playlistName(const QString& playlistId);
enum class PlaylistOrder { ArtistAndTitle, Playlist };
// The playlist's tracks, by artist and title or in the playlist's own order: limit of
// them after offset.
RowPage<TrackRow> playlistTrackRows(const QString& playlistId, qsizetype limit, qsizetype offset,
                                    PlaylistOrder order = PlaylistOrder::ArtistAndTitle);
// The id of the playlist "Library", in which search and browse results play.
QString libraryPlaylistRowId();

// The tracks whose field holds the term (case and accents ignored), in search-result
// order: through the search index when the connection has one.
RowPage<TrackRow> searchTrackRows(SearchField field, const QString& term, qsizetype limit, qsizetype offset);
// The track ids of that search, all of them, in the same order.
QStringList searchTrackIds(SearchField field, const QString& term);
// At most limit artists and albums whose names hold the term.
QList<ArtistRow> searchArtistRows(const QString& term, qsizetype limit);
QList<AlbumRow> searchAlbumRows(const QString& term, qsizetype limit);

// The artist's name, or nothing when there is no such artist.
std::optional<QString> artistName(const QString& artistId);
// The id of the artist with exactly this name, or nothing when none has it.
std::optional<QString> artistIdNamed(const QString& name);
// The artist's tracks, or those of the genre, by title.
QList<TrackRow> artistTrackRows(const QString& artistId, const std::optional<QString>& genre);

}  // namespace db
