#pragma once
// The MPD player's replies, in the contract's texts (ReplyTexts.h): the same texts the
// built-in player gives.
#include <string>
#include <string_view>

#include "ReplyTexts.h"
#include "Song.h"

namespace qvmpd {

using qvplayer::appendPlaylistEntry;
using qvplayer::kNoMatches;
using qvplayer::kNotPlaying;
using qvplayer::kSeparator;

struct PlaylistRef {
  std::string name;
  std::string id;
};

// The nine now-playing fields of the song playing within the playlist.
std::string nowPlayingReply(const Song& song, unsigned elapsedMs, const PlaylistRef& playlist,
                            std::string_view artFile);

// One listing line: a link that plays the track within the playlist.
void appendListingLine(std::string& out, std::string_view playlistId, std::string_view trackId, const Song& song);

}  // namespace qvmpd
