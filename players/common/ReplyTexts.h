#pragma once
// The reply texts of the player contract (docs/players.md), written once for every
// player: fields separated by "%@", listing lines and playlist entries with their
// values escaped where they stand.
#include <string>
#include <string_view>

namespace qvplayer {

inline constexpr std::string_view kSeparator = "%@";
inline constexpr std::string_view kNotPlaying = "Not playing.  Please click play/pause.";
inline constexpr std::string_view kNoMatches = "No tracks matched the search query.";

// The value with every "%@" written "%＠" (a full-width at sign), so that no value of a
// reply in these formats splits into two fields.
std::string withoutSeparator(std::string_view value);

// Appends the field (without separators of its own) and the separator after it.
void appendField(std::string& out, std::string_view field);

// The nine now-playing fields, each followed by the separator: artist, name, album,
// genre, year, "m:ss / m:ss", playlist name, playlist id, art file name. The values are
// raw: Quaverly escapes them for its page.
struct NowPlaying {
  std::string_view artist, name, album, genre, year;
  long long elapsedMs, totalMs;
  std::string_view playlistName, playlistId, artFile;
};
std::string nowPlayingReply(const NowPlaying& now);

// One listing line: a link that plays the track within the playlist.
void appendListingLine(std::string& out, std::string_view playlistId, std::string_view trackId,
                       std::string_view artist, std::string_view name);

// One playlist entry: id, a double quote, a backslash, ">", name; Quaverly puts a link
// head before it and "</a>" after it, so the id sits in a query string and the name in
// HTML.
void appendPlaylistEntry(std::string& out, std::string_view id, std::string_view name);

}  // namespace qvplayer
