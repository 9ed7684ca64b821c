#include "Replies.h"

#include "Text.h"
#include "Transport.h"

namespace qvsim {

std::string nowPlayingReply(const TrackView& track, const Playlist& playlist, int64_t elapsedMs,
                            std::string_view artFile) {
  const uint32_t length = track.totalMs ? track.totalMs : kDefaultTrackMs;
  const std::string time = qvplayer::minutesSeconds(elapsedMs) + " / " + qvplayer::minutesSeconds(length);
  const std::string year = track.year ? std::to_string(track.year) : std::string();
  std::string out;
  for (std::string_view field : {track.artist, track.name, track.album, track.genre, std::string_view(year),
                                 std::string_view(time), std::string_view(playlist.name()),
                                 std::string_view(playlist.id()), artFile}) {
    out += field;
    out += kSeparator;
  }
  return out;
}

void appendListingLine(std::string& out, std::string_view playlistId, const TrackView& track) {
  out += "<a href=\"/playsong.qv?plid=";
  out += qvplayer::percentEncode(playlistId);
  out += "&tid=";
  out += qvplayer::percentEncode(track.id);
  out += "\">";
  out += qvplayer::htmlEscape(track.artist);
  out += " - ";
  out += qvplayer::htmlEscape(track.name);
  out += "</a>";
  out += kSeparator;
}

void appendPlaylistEntry(std::string& out, std::string_view id, std::string_view name) {
  out += qvplayer::percentEncode(id);
  out += "\"\\>";
  out += qvplayer::htmlEscape(name);
  out += kSeparator;
}

}  // namespace qvsim
