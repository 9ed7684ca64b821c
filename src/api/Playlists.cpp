/*
 * Picks where playlists come from using modMain.loadcomplete. Before the database loads, the
 * player's full listing is used. Afterwards it is the player's CD playlists followed by the
 * database's playlist rows, and a name lookup goes to the database unless the id is a CD one.
 */
#include "api/Playlists.h"

#include "api/PlayerCalls.h"
#include "app/ModMain.h"
#include "db/Queries.h"

namespace api {

async::Task<QList<PlaylistEntry>> allPlaylists() {
  if (!modMain.loadcomplete) {
    const PlayerReply all = co_await player::listPlaylists();
    co_return parsePlaylistEntries(all.text);
  }
  const PlayerReply cds = co_await player::listCdPlaylists();
  QList<PlaylistEntry> playlists = parsePlaylistEntries(cds.text);
  for (const db::PlaylistRow& row : DBQueryListPlayLists()) playlists.append({row.id, row.name});
  co_return playlists;
}

bool fromDatabase(const QString& playlistId) { return modMain.loadcomplete && !isCdPlaylist(playlistId); }

async::Task<std::optional<QString>> playlistNameOf(const QString& playlistId) {
  if (fromDatabase(playlistId)) co_return db::playlistName(playlistId);
  // This is reached for every id before loading, and only for CD ids after it. The search is
  // linear and the first entry with a matching id wins.
  player::Reply listing = modMain.loadcomplete ? player::listCdPlaylists() : player::listPlaylists();
  const PlayerReply reply = co_await listing;
  for (const PlaylistEntry& entry : parsePlaylistEntries(reply.text))
    if (entry.id == playlistId) co_return entry.name;
  co_return std::nullopt;
}

}  // namespace api
