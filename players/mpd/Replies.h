#pragma once
// The reply texts Quaverly reads, fields separated by "%@": the same texts the
// built-in player gives.
#include <string>
#include <string_view>

#include "ReplyText.h"
#include "Song.h"

namespace qvmpd {

using qvplayer::kNotPlaying;
using qvplayer::kSeparator;
using qvplayer::appendPlaylistEntry;
inline constexpr std::string_view kNoMatches = "No tracks matched the search query.";

struct PlaylistRef {
  std::string name;
  std::string id;
};

// Nine fields: artist, name, album, genre, year, "m:ss / m:ss", playlist name,
// playlist id, art file name. The values are raw: Quaverly escapes them for its page.
std::string nowPlayingReply(const Song& song, unsigned elapsedMs, const PlaylistRef& playlist,
                            std::string_view artFile);

// One listing line: a link that plays the track within the playlist.
void appendListingLine(std::string& out, std::string_view playlistId, std::string_view trackId, const Song& song);

}  // namespace qvmpd
