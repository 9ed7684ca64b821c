#include "Replies.h"

#include "Text.h"

namespace qvmpd {

std::string nowPlayingReply(const Song& song, unsigned elapsedMs, const PlaylistRef& playlist,
                            std::string_view artFile) {
  const std::string time = qvplayer::minutesSeconds(elapsedMs) + " / " + qvplayer::minutesSeconds(song.durationMs);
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
  out += qvplayer::percentEncode(playlistId);
  out += "&tid=";
  out += qvplayer::percentEncode(trackId);
  out += "\">";
  out += qvplayer::htmlEscape(song.artist);
  out += " - ";
  out += qvplayer::htmlEscape(displayName(song));
  out += "</a>";
  out += kSeparator;
}

void appendPlaylistEntry(std::string& out, std::string_view id, std::string_view name) {
  out += qvplayer::percentEncode(id);
  out += "\"\\>";
  out += qvplayer::htmlEscape(name);
  out += kSeparator;
}

}  // namespace qvmpd
