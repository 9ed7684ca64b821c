// The API's reads: now playing, playlists, search and browsing.
#include <QJsonArray>

#include "api/Albums.h"
#include "api/Calls.h"
#include "api/Paging.h"
#include "api/PlayerCalls.h"
#include "api/Playlists.h"
#include "api/SearchTerms.h"
#include "api/StateAnswer.h"
#include "app/ModMain.h"
#include "db/AlbumRows.h"
#include "db/LibraryRows.h"
#include "db/Queries.h"

namespace api {
namespace {

// Playlist pages hold 500 tracks and search pages hold 50. An "all" search adds at most 20 artists
// and 20 albums.
constexpr qsizetype kPlaylistPageSize = 500;
constexpr qsizetype kSearchPageSize = 50;
constexpr qsizetype kSearchGroupSize = 20;

template <typename Row>
QList<Row> pageSlice(const QList<Row>& rows, qsizetype page, qsizetype pageSize) {
  // pageOf guarantees page is at least 1. Page 3 at 500 starts at 1000. A start past the end gives
  // an empty list, and mid returns a short last page.
  const qsizetype from = (page - 1) * pageSize;
  return from >= rows.size() ? QList<Row>() : rows.mid(from, pageSize);
}

QJsonObject artistObject(const db::ArtistRow& row) { return {{"id", row.id}, {"name", row.name}}; }

QJsonObject libraryTrack(const db::TrackRow& row, const QString& playlistId) {
  return {{"id", row.id}, {"title", row.title}, {"artist", row.artist}, {"album", row.album}, {"playlist", playlistId}};
}

// 409, because the request is well formed but the database is not loaded.
ApiResponse needsDatabase() { return error(409, QStringLiteral("Browsing needs the track database.")); }

struct PlaylistTracks {
  QJsonArray tracks;
  qsizetype total = 0;
};

async::Task<PlaylistTracks> playlistTracks(const QString& playlistId, qsizetype page, const QString& playing) {
  const auto entry = [&](const QString& id, const QString& title, const QString& artist) {
    // A track is marked playing only when the player named a current id and it equals this track's
    // id, so an empty reply marks none.
    return QJsonObject{{"id", id}, {"title", title}, {"artist", artist}, {"playing", !playing.isEmpty() && id == playing}};
  };
  PlaylistTracks out;
  // A database playlist is paged by the query itself. A player playlist is fetched whole and
  // sliced here, and total is the full count either way.
  if (fromDatabase(playlistId)) {
    const db::RowPage<db::TrackRow> rows =
        db::playlistTrackRows(playlistId, kPlaylistPageSize, (page - 1) * kPlaylistPageSize);
    for (const db::TrackRow& row : rows.rows) out.tracks.append(entry(row.id, row.title, row.artist));
    out.total = rows.total;
    co_return out;
  }
  const PlayerReply reply = co_await player::showPlaylist(playlistId);
  // A reply that is a message rather than a listing counts as an empty playlist.
  const QList<ListedTrack> listed = parseListing(reply.text).value_or(Listing()).tracks;
  for (const ListedTrack& track : pageSlice(listed, page, kPlaylistPageSize))
    out.tracks.append(entry(track.trackId, track.title, track.artist));
  out.total = listed.size();
  co_return out;
}

}  // namespace

Answer getState(const http::Request&, const QString&) {
  const QJsonObject state = co_await playerState();
  co_return ok(state);
}

Answer getPlaylists(const http::Request&, const QString&) {
  QJsonArray playlists;
  const QList<PlaylistEntry> all = co_await allPlaylists();
  for (const PlaylistEntry& entry : all)
    playlists.append(QJsonObject{{"id", entry.id}, {"name", entry.name}});
  co_return ok(QJsonObject{{"playlists", playlists}});
}

Answer getPlaylist(const http::Request& request, const QString& id) {
  const auto page = pageOf(request);
  if (const auto* refused = std::get_if<ApiResponse>(&page)) co_return *refused;
  // The name is looked up first, so an unknown id gives 404 before the player is asked for its
  // current song.
  const std::optional<QString> name = co_await playlistNameOf(id);
  if (!name) co_return error(404, QStringLiteral("No such playlist."));
  // The current song is asked for before the tracks are read, and its raw reply text is compared
  // with each track id.
  const PlayerReply playing = co_await player::currentSongId();
  const PlaylistTracks tracks = co_await playlistTracks(id, std::get<qsizetype>(page), playing.text);
  co_return ok(QJsonObject{{"id", id},
                        {"name", *name},
                        {"tracks", tracks.tracks},
                        {"page", std::get<qsizetype>(page)},
                        {"pages", pagesFor(tracks.total, kPlaylistPageSize)},
                        {"total", tracks.total}});
}

Answer getSearch(const http::Request& request, const QString&) {
  // The terms are checked before the page, so a bad term is reported first when both are wrong.
  const auto read = readSearchTerms(request.parameter("q"), request.parameter("type"));
  if (const auto* refused = std::get_if<ApiResponse>(&read)) co_return *refused;
  const auto page = pageOf(request);
  if (const auto* refused = std::get_if<ApiResponse>(&page)) co_return *refused;
  const SearchTerms& terms = std::get<SearchTerms>(read);
  const qsizetype pageNumber = std::get<qsizetype>(page);
  QJsonArray tracks, artists, albums;
  qsizetype total = 0;
  if (modMain.loadcomplete) {
    // Database search results carry the library playlist's row id as their playlist.
    const QString library = db::libraryPlaylistRowId();
    const db::RowPage<db::TrackRow> rows =
        db::searchTrackRows(terms.field(), terms.q, kSearchPageSize, (pageNumber - 1) * kSearchPageSize);
    for (const db::TrackRow& row : rows.rows) tracks.append(libraryTrack(row, library));
    total = rows.total;
    // Artists and albums come only with "all". They are capped at 20 each, are not paged, and do
    // not count toward total.
    if (terms.type == QLatin1String("all")) {
      for (const db::ArtistRow& row : db::searchArtistRows(terms.q, kSearchGroupSize)) artists.append(artistObject(row));
      for (const db::AlbumRow& row : db::searchAlbumRows(terms.q, kSearchGroupSize)) {
        // The artist a search names is one of the album's, not always its album artist.
        std::optional<db::AlbumInfoRow> album = db::albumNamed(row.name, row.artist);
        // This falls back to the album of that name alone. When neither lookup finds it, both id
        // and art are null.
        if (!album) album = db::albumNamed(row.name);
        albums.append(QJsonObject{{"id", album ? QJsonValue(album->id) : QJsonValue()},
                                  {"name", row.name},
                                  {"artist", row.artist},
                                  {"art", album ? QJsonValue(albumArtPath(album->id)) : QJsonValue()}});
      }
    }
  } else {
    // The player's listing names no album.
    const PlayerReply found = co_await player::search(terms.q, terms.playerField(), false);
    const QList<ListedTrack> listed = parseListing(found.text).value_or(Listing()).tracks;
    for (const ListedTrack& track : pageSlice(listed, pageNumber, kSearchPageSize))
      tracks.append(QJsonObject{{"id", track.trackId},
                                {"title", track.title},
                                {"artist", track.artist},
                                {"album", QJsonValue()},
                                {"playlist", track.playlistId}});
    // total counts every listed track, while only the requested page is returned.
    total = listed.size();
  }
  co_return ok(QJsonObject{{"q", terms.q},
                        {"type", terms.type},
                        {"tracks", tracks},
                        {"artists", artists},
                        {"albums", albums},
                        {"page", pageNumber},
                        {"pages", pagesFor(total, kSearchPageSize)},
                        {"total", total}});
}

Answer getGenres(const http::Request&, const QString&) {
  if (!modMain.loadcomplete) co_return needsDatabase();
  co_return ok(QJsonObject{{"genres", QJsonArray::fromStringList(DBQueryListGenres())}});
}

Answer getArtists(const http::Request& request, const QString&) {
  if (!modMain.loadcomplete) co_return needsDatabase();
  const std::optional<QString> genre = request.parameter("genre");
  QJsonArray artists;
  // With a genre parameter only that genre's artists are listed; without one, the artist browser's
  // rows are listed.
  const QList<db::ArtistRow> rows = genre ? DBQueryBrowseGenre(*genre, {}) : DBQueryArtistBrowser({});
  for (const db::ArtistRow& row : rows) artists.append(artistObject(row));
  // A genre parameter that is present but empty is echoed as an empty string; only an absent one
  // becomes null.
  co_return ok(QJsonObject{{"genre", genre ? QJsonValue(*genre) : QJsonValue()}, {"artists", artists}});
}

Answer getArtist(const http::Request& request, const QString& id) {
  if (!modMain.loadcomplete) co_return needsDatabase();
  const std::optional<QString> name = db::artistName(id);
  // The artist's name is looked up before any tracks are read, and an unknown id gives 404.
  if (!name) co_return error(404, QStringLiteral("No such artist."));
  const std::optional<QString> genre = request.parameter("genre");
  const QString library = db::libraryPlaylistRowId();
  QJsonArray tracks;
  // When a genre is given, it is passed along with the artist id to narrow the tracks.
  for (const db::TrackRow& row : db::artistTrackRows(id, genre)) tracks.append(libraryTrack(row, library));
  co_return ok(QJsonObject{
      {"id", id}, {"name", *name}, {"genre", genre ? QJsonValue(*genre) : QJsonValue()}, {"tracks", tracks}});
}

}  // namespace api
