/*
 * Builds the MPD player's two song replies through the shared qvplayer text helpers: the
 * now-playing line and one listing line.
 */
#include "Replies.h"

#include "ReplyText.h"
#include "Text.h"

namespace qvmpd {

std::string nowPlayingReply(const Song& song, unsigned elapsedMs, const PlaylistRef& playlist,
                            std::string_view artFile) {
  // Both times go through minutesSeconds; a song with no known duration gives 0 as its total.
  const std::string time = qvplayer::minutesSeconds(elapsedMs) + " / " + qvplayer::minutesSeconds(song.durationMs);
  const std::string name = displayName(song), year = yearOf(song);
  std::string out;
  // This list's order is the field order of the reply, with the art file last.
  for (std::string_view field : {std::string_view(song.artist), std::string_view(name), std::string_view(song.album),
                                 std::string_view(song.genre), std::string_view(year), std::string_view(time),
                                 std::string_view(playlist.name), std::string_view(playlist.id), artFile}) {
    qvplayer::appendField(out, field);
  }
  return out;
}

void appendListingLine(std::string& out, std::string_view playlistId, std::string_view trackId, const Song& song) {
  qvplayer::appendListingLine(out, playlistId, trackId, song.artist, displayName(song));
}

}  // namespace qvmpd
