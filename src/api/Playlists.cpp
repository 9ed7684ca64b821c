#include "api/Playlists.h"

#include "api/PlayerCalls.h"
#include "app/ModMain.h"
#include "db/Queries.h"

namespace api {

QList<PlaylistEntry> allPlaylists() {
  if (!modMain.loadcomplete) return parsePlaylistEntries(player::listPlaylists());
  QList<PlaylistEntry> playlists = parsePlaylistEntries(player::listCdPlaylists());
  for (const db::PlaylistRow& row : DBQueryListPlayLists()) playlists.append({row.id, row.name});
  return playlists;
}

bool fromDatabase(const QString& playlistId) { return modMain.loadcomplete && !isCdPlaylist(playlistId); }

std::optional<QString> playlistNameOf(const QString& playlistId) {
  if (fromDatabase(playlistId)) return db::playlistName(playlistId);
  const QString reply = modMain.loadcomplete ? player::listCdPlaylists() : player::listPlaylists();
  for (const PlaylistEntry& entry : parsePlaylistEntries(reply))
    if (entry.id == playlistId) return entry.name;
  return std::nullopt;
}

}  // namespace api
