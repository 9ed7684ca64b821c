#pragma once
// The playlists the API offers: the track database's (with the player's audio CDs) when
// it is loaded, else the player's own.
#include <QList>
#include <QString>
#include <optional>

#include "api/PlayerReplies.h"
#include "app/Async.h"

namespace api {

async::Task<QList<PlaylistEntry>> allPlaylists();
// The playlist's name, or nothing when there is no such playlist.
async::Task<std::optional<QString>> playlistNameOf(const QString& playlistId);
// Whether the database holds the playlist's tracks (it is loaded, and this is no CD).
bool fromDatabase(const QString& playlistId);

}  // namespace api
