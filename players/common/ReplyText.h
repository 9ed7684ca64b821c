#pragma once
// The reply texts every player gives, fields separated by "%@".
#include <string>
#include <string_view>

namespace qvplayer {

inline constexpr std::string_view kSeparator = "%@";
inline constexpr std::string_view kNotPlaying = "Not playing.  Please click play/pause.";

// Appends the field and the separator after it.
void appendField(std::string& out, std::string_view field);

// One listing line: a link that plays the track within the playlist.
void appendListingLine(std::string& out, std::string_view playlistId, std::string_view trackId,
                       std::string_view artist, std::string_view title);

// One playlist entry: id, a double quote, a backslash, ">", name.
void appendPlaylistEntry(std::string& out, std::string_view id, std::string_view name);

}  // namespace qvplayer
