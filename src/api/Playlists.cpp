#include "api/Playlists.h"

#include "api/PlayerCalls.h"
#include "app/ModMain.h"
#include "db/LibraryRows.h"

namespace api {

async::Task<QList<PlaylistEntry>> allPlaylists() {
  if (!modMain.loadcomplete) co_return parsePlaylistEntries((co_await player::listPlaylists()).text);
  QList<PlaylistEntry> playlists = parsePlaylistEntries((co_await player::listCdPlaylists()).text);
  for (const db::PlaylistRow& row : db::playlistRows()) playlists.append({row.id, row.name});
  co_return playlists;
}

bool fromDatabase(const QString& playlistId) { return modMain.loadcomplete && !isCdPlaylist(playlistId); }

async::Task<std::optional<QString>> playlistNameOf(const QString& playlistId) {
  if (fromDatabase(playlistId)) co_return db::playlistName(playlistId);
  const PlayerReply reply = co_await (modMain.loadcomplete ? player::listCdPlaylists() : player::listPlaylists());
  for (const PlaylistEntry& entry : parsePlaylistEntries(reply.text))
    if (entry.id == playlistId) co_return entry.name;
  co_return std::nullopt;
}

}  // namespace api
