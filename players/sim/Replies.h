#pragma once
// The built-in player's replies, in the contract's texts (ReplyTexts.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "Playlist.h"
#include "ReplyTexts.h"

namespace qvsim {

using qvplayer::appendPlaylistEntry;
using qvplayer::kNoMatches;
using qvplayer::kNotPlaying;
using qvplayer::kSeparator;

// The nine now-playing fields of the track playing within the playlist.
std::string nowPlayingReply(const TrackView& track, const Playlist& playlist, int64_t elapsedMs,
                            std::string_view artFile);

// One listing line: a link that plays the track within the playlist.
void appendListingLine(std::string& out, std::string_view playlistId, const TrackView& track);

}  // namespace qvsim
