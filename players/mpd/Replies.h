#pragma once
// The reply texts Quaverly reads, fields separated by "%@": the same texts the
// built-in player gives.
#include <string>
#include <string_view>

#include "Song.h"

namespace qvmpd {

inline constexpr std::string_view kSeparator = "%@";
inline constexpr std::string_view kNotPlaying = "Not playing.  Please click play/pause.";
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

// One playlist entry: id, a double quote, a backslash, ">", name.
void appendPlaylistEntry(std::string& out, std::string_view id, std::string_view name);

}  // namespace qvmpd
