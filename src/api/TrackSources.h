#pragma once
// The tracks a command names (one track, a list, an album, an artist, a playlist or a
// search), and the two things done with them: put into the queue beside what plays, or
// played in place of the queue. What the player offers decides; nothing here writes a
// stored playlist.
#include <QJsonObject>
#include <QStringList>
#include <optional>
#include <variant>

#include "api/ApiResponse.h"
#include "app/Async.h"

namespace api {

// The keys a body may name its tracks by; exactly one of them.
inline constexpr const char* kTrackSourceKeys[] = {"track", "tracks", "album", "artist", "playlist", "search"};

// The track ids the body names, in the order they play; or the answer that refuses it
// (400 for a body that names none or several, 404 for no such album, artist or
// playlist, 409 for what needs the track database without it).
async::Task<std::variant<QStringList, ApiResponse>> trackIdsOf(const QJsonObject& body);

// Puts the tracks right after the one that plays ("next") or at the end ("end"), in
// their order, as many calls as the player's limit asks. Nothing, or what refused it.
async::Task<std::optional<ApiResponse>> addToQueue(const QString& where, const QStringList& trackIds);

// Empties the queue, fills it with the tracks and plays the one at position. Nothing, or
// what refused it.
async::Task<std::optional<ApiResponse>> playInPlaceOfQueue(const QStringList& trackIds, int position);

}  // namespace api
