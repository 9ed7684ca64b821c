/*
 * Adapts a TrackView and its Playlist to the shared reply builders in qvplayer, filling in the
 * values those builders need.
 */
#include "Replies.h"

#include "Transport.h"

namespace qvsim {

std::string nowPlayingReply(const TrackView& track, const Playlist& playlist, int64_t elapsedMs,
                            std::string_view artFile) {
  // A year of 0 is sent as an empty field, and an unknown length of 0 is sent as kDefaultTrackMs.
  const std::string year = track.year ? std::to_string(track.year) : std::string();
  // An edited queue is no playlist the listener could open.
  const std::string_view id = playlist.id() == kQueueId ? std::string_view() : std::string_view(playlist.id());
  return qvplayer::nowPlayingReply({track.artist, track.name, track.album, track.genre, year, elapsedMs,
                                    track.totalMs ? track.totalMs : kDefaultTrackMs, playlist.name(), id,
                                    artFile});
}

void appendListingLine(std::string& out, std::string_view playlistId, const TrackView& track) {
  qvplayer::appendListingLine(out, playlistId, track.id, track.artist, track.name);
}

}  // namespace qvsim
