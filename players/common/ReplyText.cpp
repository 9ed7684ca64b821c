/*
 * Appends reply fragments, each ending in the separator, percent-encoding the ids placed in links
 * or entries and HTML-escaping the names shown as text.
 */
#include "ReplyText.h"

#include "Text.h"

namespace qvplayer {

void appendField(std::string& out, std::string_view field) {
  out += field;
  out += kSeparator;
}

void appendListingLine(std::string& out, std::string_view playlistId, std::string_view trackId,
                       std::string_view artist, std::string_view title) {
  // The ids go into a query string and are therefore percent-encoded; the artist and title go into
  // the page and are therefore escaped.
  out += "<a href=\"/playsong.qv?plid=";
  out += percentEncode(playlistId);
  out += "&tid=";
  out += percentEncode(trackId);
  out += "\">";
  out += htmlEscape(artist);
  out += " - ";
  out += htmlEscape(title);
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
