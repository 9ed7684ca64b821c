#include "Replies.h"

#include "Text.h"

namespace qvmpd {

std::string nowPlayingReply(const Song& song, unsigned elapsedMs, const PlaylistRef& playlist,
                            std::string_view artFile) {
  const std::string time = qvsim::minutesSeconds(elapsedMs) + " / " + qvsim::minutesSeconds(song.durationMs);
  const std::string name = displayName(song), year = yearOf(song);
  std::string out;
  for (std::string_view field : {std::string_view(song.artist), std::string_view(name), std::string_view(song.album),
                                 std::string_view(song.genre), std::string_view(year), std::string_view(time),
                                 std::string_view(playlist.name), std::string_view(playlist.id), artFile}) {
    out += field;
    out += kSeparator;
  }
  return out;
}

void appendListingLine(std::string& out, std::string_view playlistId, std::string_view trackId, const Song& song) {
  out += "<a href=\"/playsong.qv?plid=";
  out += qvsim::percentEncode(playlistId);
  out += "&tid=";
  out += qvsim::percentEncode(trackId);
  out += "\">";
  out += qvsim::htmlEscape(song.artist);
  out += " - ";
  out += qvsim::htmlEscape(displayName(song));
  out += "</a>";
  out += kSeparator;
}

void appendPlaylistEntry(std::string& out, std::string_view id, std::string_view name) {
  out += qvsim::percentEncode(id);
  out += "\"\\>";
  out += qvsim::htmlEscape(name);
  out += kSeparator;
}

}  // namespace qvmpd
