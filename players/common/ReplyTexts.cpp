/*
 * Builds the reply texts Quaverly splits on "%@". Every value has any separator inside it broken
 * before it is written, and each field is followed by the separator. In listing lines and playlist
 * entries, ids are percent-encoded for a query string and names are HTML-escaped.
 */
#include "ReplyTexts.h"

#include "Text.h"

namespace qvplayer {

std::string withoutSeparator(std::string_view value) {
  std::string out(value);
  // Searching again from at is enough, because after the replace the '%' there is followed by the
  // new bytes; "a%@%@b" has both pairs turned.
  for (size_t at = out.find(kSeparator); at != std::string::npos; at = out.find(kSeparator, at))
    out.replace(at + 1, 1, "\xEF\xBC\xA0");  // U+FF20
  return out;
}

void appendField(std::string& out, std::string_view field) {
  out += withoutSeparator(field);
  out += kSeparator;
}

std::string nowPlayingReply(const NowPlaying& now) {
  // For example, 83500 and 240000 ms give "1:23 / 4:00".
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
  out += htmlEscape(withoutSeparator(artist));
  out += " - ";
  out += htmlEscape(withoutSeparator(name));
  out += "</a>";
  out += kSeparator;
}

void appendPlaylistEntry(std::string& out, std::string_view id, std::string_view name) {
  out += percentEncode(id);
  out += "\"\\>";
  out += htmlEscape(withoutSeparator(name));
  out += kSeparator;
}

}  // namespace qvplayer
