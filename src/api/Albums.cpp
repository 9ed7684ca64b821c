// The albums: a page of them (by artist or by name, of a genre or an artist), and one
// album with its tracks in disc and track order.
#include "api/Albums.h"

#include <QJsonArray>

#include "api/Api.h"
#include "api/Calls.h"
#include "api/Paging.h"
#include "api/StructuredAnswers.h"
#include "app/ModMain.h"
#include "app/TextCodec.h"
#include "db/AlbumRows.h"
#include "db/LibraryRows.h"

namespace api {
namespace {

// A grid of covers: rows of two or three on a phone.
constexpr qsizetype kAlbumPageSize = 120;

// A missing value becomes JSON null, so the key is still present in the answer.
QJsonValue textOrNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }
// A disc or track number of 0 or less counts as unknown and is answered as null.
QJsonValue numberOrNull(int n) { return n > 0 ? QJsonValue(n) : QJsonValue(); }

// The list and the single album share this shape. "art" is a path built by albumArtPath, not the
// picture itself.
QJsonObject albumObject(const db::AlbumInfoRow& row) {
  return {{"id", row.id},         {"name", row.name},     {"artist", row.artist},
          {"year", row.year},     {"genre", row.genre},   {"trackCount", qint64(row.trackCount)},
          {"art", albumArtPath(row.id)}};
}

// This is answered while modMain.loadcomplete is false, that is, before the track database has
// loaded.
ApiResponse needsDatabase() { return error(409, QStringLiteral("Albums need the track database.")); }

}  // namespace

// The id is percent-encoded so that one containing '/' stays a single segment. findRoute refuses a
// segment containing '/' and decodes it.
QString albumArtPath(const QString& albumId) {
  return QLatin1String(kApiPrefix) + "art/album/" + text::percentEncode(albumId);
}

QString trackArtPath(const QString& trackId) {
  return QLatin1String(kApiPrefix) + "art/track/" + text::percentEncode(trackId);
}

// pageOf returns either the page number or a ready refusal, which is answered as it stands. The
// sort order defaults to artist.
Answer getAlbums(const http::Request& request, const QString&) {
  if (!modMain.loadcomplete) co_return needsDatabase();
  const auto page = pageOf(request);
  if (const auto* refused = std::get_if<ApiResponse>(&page)) co_return *refused;
  db::AlbumFilter filter;
  filter.genre = request.parameter("genre");
  filter.artistId = request.parameter("artist");
  const QString sort = request.parameter("sort").value_or(QStringLiteral("artist"));
  if (sort != QLatin1String("artist") && sort != QLatin1String("name"))
    co_return error(400, QStringLiteral("sort must be \"artist\" or \"name\"."));
  if (sort == QLatin1String("name")) filter.order = db::AlbumOrder::ByName;
  // An unknown artist is answered with 404 rather than an empty page.
  if (filter.artistId && !db::artistName(*filter.artistId)) co_return error(404, QStringLiteral("No such artist."));
  const qsizetype number = std::get<qsizetype>(page);
  // Pages count from 1. Example: page 3 starts at offset 2 * 120 = 240.
  const db::RowPage<db::AlbumInfoRow> rows = db::albumRows(kAlbumPageSize, (number - 1) * kAlbumPageSize, filter);
  QJsonArray albums;
  for (const db::AlbumInfoRow& row : rows.rows) albums.append(albumObject(row));
  // "genre" and "artist" echo the filters given, or null when a filter was absent.
  co_return ok(QJsonObject{{"genre", textOrNull(filter.genre)},
                           {"artist", textOrNull(filter.artistId)},
                           {"sort", sort},
                           {"albums", albums},
                           {"page", number},
                           {"pages", pagesFor(rows.total, kAlbumPageSize)},
                           {"total", rows.total}});
}

// Tracks come in disc and track order. Each track names the library playlist's id as its
// "playlist", and a missing duration is answered as null.
Answer getAlbum(const http::Request&, const QString& id) {
  if (!modMain.loadcomplete) co_return needsDatabase();
  const std::optional<db::AlbumInfoRow> album = db::albumRow(id);
  if (!album) co_return error(404, QStringLiteral("No such album."));
  const QString library = db::libraryPlaylistRowId();
  QJsonArray tracks;
  for (const db::AlbumEntryRow& entry : db::albumEntryRows(id))
    tracks.append(QJsonObject{
        {"id", entry.track.id},
        {"title", entry.track.title},
        {"artist", entry.track.artist},
        {"disc", numberOrNull(entry.disc)},
        {"number", numberOrNull(entry.number)},
        {"duration", entry.durationMs ? QJsonValue(wholeSeconds(*entry.durationMs)) : QJsonValue()},
        {"playlist", library}});
  QJsonObject answer = albumObject(*album);
  // The artist's page lists albums by id; an album artist with no track of their own has none.
  answer["artistId"] = textOrNull(db::artistIdNamed(album->artist));
  answer["tracks"] = tracks;
  co_return ok(answer);
}

}  // namespace api
