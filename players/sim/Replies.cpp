#include "Replies.h"

#include "Transport.h"

namespace qvsim {

std::string nowPlayingReply(const TrackView& track, const Playlist& playlist, int64_t elapsedMs,
                            std::string_view artFile) {
  const std::string year = track.year ? std::to_string(track.year) : std::string();
  return qvplayer::nowPlayingReply({track.artist, track.name, track.album, track.genre, year, elapsedMs,
                                    track.totalMs ? track.totalMs : kDefaultTrackMs, playlist.name(),
                                    playlist.id(), artFile});
}

void appendListingLine(std::string& out, std::string_view playlistId, const TrackView& track) {
  qvplayer::appendListingLine(out, playlistId, track.id, track.artist, track.name);
}

}  // namespace qvsim
