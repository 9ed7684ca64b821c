#pragma once
// How the simulated player moves through a playlist as time passes and buttons are pressed.
#include <cstdint>

#include "PlayerState.h"
#include "Playlist.h"

namespace qvsim {

// The length the clock gives a track whose export has none.
inline constexpr uint32_t kDefaultTrackMs = 180000;

// Milliseconds into the current track.
int64_t elapsedMs(const PlayerState& state, int64_t nowMs);

// Lets the clock run up to now: every track that ended moves on as its end dictates
// (repeat one plays it again; the end of the playlist wraps with repeat, else stops).
void catchUp(PlayerState& state, const Playlist& playlist, int64_t nowMs);

// Next and previous as pressed by the listener: they follow shuffle and repeat, the
// elapsed time starts again at 0:00 and a paused player stays paused.
void skipForward(PlayerState& state, const Playlist& playlist, int64_t nowMs);
void skipBack(PlayerState& state, const Playlist& playlist, int64_t nowMs);

// Plays the playlist from position (or, when none is given, from the start of its
// play order, which shuffle randomizes).
void startPlaylist(PlayerState& state, const Playlist& playlist, int64_t nowMs,
                   std::optional<uint32_t> position = std::nullopt);

void pause(PlayerState& state, int64_t nowMs);
void resume(PlayerState& state, int64_t nowMs);
void stop(PlayerState& state);

// Shuffle on makes a fresh order that starts at the current track.
void setShuffle(PlayerState& state, const Playlist* current, bool on, int64_t nowMs);
// After the queue changed: the current position moved to index, and with shuffle on a
// fresh order over the new queue starts at the current track.
void queueChanged(PlayerState& state, const Playlist& queue, uint32_t index, int64_t nowMs);

// Makes the queue hold the playlist of this id; a new one counts as a change of the queue.
void holdInQueue(PlayerState& state, const std::string& playlistId);

// Moves the playing or paused track to ms from its start; at or past its end it ends.
void seekTo(PlayerState& state, const Playlist& playlist, int64_t ms, int64_t nowMs);

}  // namespace qvsim
