#include "ReplyTexts.h"

#include "Text.h"

namespace qvplayer {

void appendField(std::string& out, std::string_view field) {
  out += field;
  out += kSeparator;
}

std::string nowPlayingReply(const NowPlaying& now) {
  const std::string time = minutesSeconds(now.elapsedMs) + " / " + minutesSeconds(now.totalMs);
  std::string out;
  for (std::string_view field : {now.artist, now.name, now.album, now.genre, now.year, std::string_view(time),
                                 now.playlistName, now.playlistId, now.artFile})
    appendField(out, field);
  return out;
}

void appendListingLine(std::string& out, std::string_view playlistId, std::string_view trackId,
                       std::string_view artist, std::string_view name) {
  out += "<a href=\"/playsong.qv?plid=";
  out += percentEncode(playlistId);
  out += "&tid=";
  out += percentEncode(trackId);
  out += "\">";
  out += htmlEscape(artist);
  out += " - ";
  out += htmlEscape(name);
  out += "</a>";
  out += kSeparator;
}

void appendPlaylistEntry(std::string& out, std::string_view id, std::string_view name) {
  out += percentEncode(id);
  out += "\"\\>";
  out += htmlEscape(name);
  out += kSeparator;
}

}  // namespace qvplayer
