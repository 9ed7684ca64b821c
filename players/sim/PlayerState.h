#pragma once
// What the player remembers between calls, and its text form on disk.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "PlayerBackend.h"

namespace qvsim {

using qvplayer::Repeat;
using qvplayer::Transport;

struct PlayerState {
  Transport transport = Transport::Stopped;
  // What the play queue holds: the id of a playlist it holds as it is (empty until
  // something was played), or kQueueId for the list of tracks edited into it.
  std::string playlistId;
  uint32_t position = 0;    // index of the current track in the playlist (unshuffled)
  std::string trackId;      // the track at that position, to notice a changed library
  int64_t startedAtMs = 0;  // while playing: the moment the track was (or would have been) at 0:00
  int64_t elapsedMs = 0;    // while paused
  bool shuffle = false;
  uint64_t shuffleSeed = 0;
  uint32_t shuffleStart = 0;
  Repeat repeat = Repeat::Off;
  int volume = 50;          // 0 while muted
  int levelBeforeMute = -1; // the level unmuting restores; -1 when not muted
  std::string artTrackId;   // the track whose cover the art file shows
  uint64_t queueVersion = 0;  // counts the changes of the queue

  bool operator==(const PlayerState&) const = default;
};

std::string serializeState(const PlayerState& state);

// Nothing when the text is not a complete, well-formed state. A state written by the
// first version of the player (muted as a flag beside the level) is read too.
std::optional<PlayerState> parseState(std::string_view text);

}  // namespace qvsim
