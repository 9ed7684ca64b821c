#include "Replies.h"

namespace qvmpd {

std::string nowPlayingReply(const Song& song, unsigned elapsedMs, const PlaylistRef& playlist,
                            std::string_view artFile) {
  const std::string name = displayName(song), year = yearOf(song);
  return qvplayer::nowPlayingReply({song.artist, name, song.album, song.genre, year, elapsedMs, song.durationMs,
                                    playlist.name, playlist.id, artFile});
}

void appendListingLine(std::string& out, std::string_view playlistId, std::string_view trackId, const Song& song) {
  qvplayer::appendListingLine(out, playlistId, trackId, song.artist, displayName(song));
}

}  // namespace qvmpd
