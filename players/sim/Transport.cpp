/*
 * Moves a simulated player's PlayerState through a Playlist as a function of the clock. The state
 * keeps only a position, a start time or a paused elapsed time, and the shuffle seed and start.
 * catchUp replays the track ends that happened since the last call, and the button functions move
 * the position and restart or keep the clock. Play order is playlist order, or with shuffle on a
 * ShuffleOrder rebuilt from the stored seed and start, so every step converts the position into an
 * order position and back.
 */
#include "Transport.h"

#include <unistd.h>

#include <algorithm>

#include "ShuffleOrder.h"

namespace qvsim {

namespace {

// This is one week in milliseconds. Without the cap the loop in catchUp would run once per track
// for the whole gap: with 3-minute tracks, a week is 7*24*60/3 = 3360 steps.
constexpr int64_t kLongestCatchUpMs = 7LL * 24 * 3600 * 1000;

// A length of 0 counts as missing. Without this, catchUp's repeat-one step would divide by zero
// and its loop would never consume time.
uint32_t lengthOf(const TrackView& t) { return t.totalMs ? t.totalMs : kDefaultTrackMs; }

// Position in play order and back, through the shuffle when it is on.
uint32_t orderPosition(const PlayerState& s, const Playlist& pl) {
  return s.shuffle ? ShuffleOrder(pl.size(), s.shuffleSeed, s.shuffleStart).positionOf(s.position)
                   : s.position;
}

// This is the inverse of orderPosition: it turns an order position back into a playlist index.
uint32_t indexAt(const PlayerState& s, const Playlist& pl, uint32_t orderPos) {
  return s.shuffle ? ShuffleOrder(pl.size(), s.shuffleSeed, s.shuffleStart).at(orderPos) : orderPos;
}

void moveTo(PlayerState& s, const Playlist& pl, uint32_t index) {
  s.position = index;
  s.trackId = pl.track(index).id;
}

// Only the clock is reset and the transport is left as it is, so a paused player stays paused at
// 0:00.
void restartTrack(PlayerState& s, int64_t nowMs) {
  s.startedAtMs = nowMs;
  s.elapsedMs = 0;
}

// The << binds tighter than ^, so the scaled clock is XORed with the process id shifted into the
// high 32 bits. Two players started in the same millisecond therefore differ when their pids
// differ.
uint64_t freshSeed(int64_t nowMs) {
  return static_cast<uint64_t>(nowMs) * 0x9E3779B97F4A7C15ull ^ static_cast<uint64_t>(getpid()) << 32;
}

// One step forward in play order; false when the playlist has run out.
bool stepForward(PlayerState& s, const Playlist& pl, bool wrap) {
  const uint32_t next = orderPosition(s, pl) + 1;
  if (next < pl.size()) {
    moveTo(s, pl, indexAt(s, pl, next));
    return true;
  }
  if (!wrap) return false;
  moveTo(s, pl, indexAt(s, pl, 0));
  return true;
}

// At the end of the playlist the player stops, ready to begin it again.
void stopAtEnd(PlayerState& s, const Playlist& pl) {
  moveTo(s, pl, indexAt(s, pl, 0));
  stop(s);
}

}  // namespace

// The Playing value is not clamped to the track length; it stays within the track only after
// catchUp has run.
int64_t elapsedMs(const PlayerState& s, int64_t nowMs) {
  switch (s.transport) {
    case Transport::Playing: return nowMs - s.startedAtMs;
    case Transport::Paused: return s.elapsedMs;
    case Transport::Stopped: break;
  }
  return 0;
}

// Each pass consumes one track by adding its length to startedAtMs. Example: on a 200000 ms track
// followed by a 180000 ms one, 250000 ms after the start the first pass moves to the second track
// with startedAtMs 200000 later, and the second pass sees 50000 < 180000 and returns.
void catchUp(PlayerState& s, const Playlist& pl, int64_t nowMs) {
  if (pl.size() == 0) {
    if (s.transport != Transport::Stopped) stop(s);
    return;
  }
  // This check runs before the loop, so a very old start time keeps the current track and sets its
  // elapsed time to 0.
  if (s.transport == Transport::Playing && nowMs - s.startedAtMs > kLongestCatchUpMs) {
    restartTrack(s, nowMs);  // left playing for weeks: no need to replay every track
    return;
  }
  while (s.transport == Transport::Playing) {
    const int64_t length = lengthOf(pl.track(s.position));
    const int64_t played = nowMs - s.startedAtMs;
    if (played < length) return;
    // Example: a 180000 ms track played for 400000 ms gives 400000/180000 = 2 whole plays, so
    // startedAtMs moves 360000 ahead and 40000 ms are left.
    if (s.repeat == Repeat::One) {  // the same track again, as often as it fitted
      s.startedAtMs += played / length * length;
      return;
    }
    s.startedAtMs += length;
    // stopAtEnd sets the transport to Stopped, and that is what ends the loop.
    if (!stepForward(s, pl, s.repeat == Repeat::All)) stopAtEnd(s, pl);
  }
}

void skipForward(PlayerState& s, const Playlist& pl, int64_t nowMs) {
  if (pl.size() == 0) return;
  // Repeat one holds a track only while it plays through; a skip moves on and wraps.
  if (!stepForward(s, pl, s.repeat != Repeat::Off)) {
    stopAtEnd(s, pl);
    return;
  }
  restartTrack(s, nowMs);
}

// At order position 0 with repeat off, the position is left alone and only the clock restarts.
void skipBack(PlayerState& s, const Playlist& pl, int64_t nowMs) {
  if (pl.size() == 0) return;
  const uint32_t current = orderPosition(s, pl);
  if (current > 0) moveTo(s, pl, indexAt(s, pl, current - 1));
  else if (s.repeat != Repeat::Off) moveTo(s, pl, indexAt(s, pl, pl.size() - 1));
  restartTrack(s, nowMs);  // at the very start without repeat: the first track again
}

// The queue version changes only when the id changes; starting the same playlist again keeps it.
void holdInQueue(PlayerState& s, const std::string& playlistId) {
  if (s.playlistId == playlistId) return;
  s.playlistId = playlistId;
  ++s.queueVersion;
}

// The new seed and start are set before indexAt runs, so an unspecified start plays order position
// 0 of the fresh order. A given position is played directly, and the fresh order is anchored there
// with startAt.
void startPlaylist(PlayerState& s, const Playlist& pl, int64_t nowMs, std::optional<uint32_t> position) {
  holdInQueue(s, pl.id());
  if (pl.size() == 0) {
    s.position = 0;
    s.trackId.clear();
    stop(s);
    return;
  }
  if (s.shuffle) {
    s.shuffleSeed = freshSeed(nowMs);
    s.shuffleStart = position ? ShuffleOrder::startAt(pl.size(), s.shuffleSeed, *position) : 0;
  }
  moveTo(s, pl, position ? *position : indexAt(s, pl, 0));
  s.transport = Transport::Playing;
  restartTrack(s, nowMs);
}

void pause(PlayerState& s, int64_t nowMs) {
  if (s.transport != Transport::Playing) return;
  s.elapsedMs = nowMs - s.startedAtMs;
  s.transport = Transport::Paused;
}

// This back-dates the start so the elapsed time continues. Example: paused at 30000 ms, the start
// becomes now minus 30000.
void resume(PlayerState& s, int64_t nowMs) {
  if (s.transport != Transport::Paused) return;
  s.startedAtMs = nowMs - s.elapsedMs;
  s.transport = Transport::Playing;
}

void stop(PlayerState& s) {
  s.transport = Transport::Stopped;
  s.startedAtMs = 0;
  s.elapsedMs = 0;
}

// Turning shuffle off keeps the old seed. Because position is a playlist index, play goes on in
// playlist order from the current track. With no current playlist, or an empty one, the order
// start is 0.
void setShuffle(PlayerState& s, const Playlist* current, bool on, int64_t nowMs) {
  if (on == s.shuffle) return;
  s.shuffle = on;
  if (!on) return;
  s.shuffleSeed = freshSeed(nowMs);
  s.shuffleStart = current && current->size() > 0
                       ? ShuffleOrder::startAt(current->size(), s.shuffleSeed, s.position)
                       : 0;
}

}  // namespace qvsim

namespace qvsim {

// Unlike holdInQueue, this always bumps queueVersion. When the queue is not empty, index must be a
// valid position in it, because moveTo reads that track.
void queueChanged(PlayerState& s, const Playlist& queue, uint32_t index, int64_t nowMs) {
  ++s.queueVersion;
  if (queue.size() == 0) {
    s.position = 0;
    s.trackId.clear();
    stop(s);
    return;
  }
  moveTo(s, queue, index);
  if (s.shuffle) {
    s.shuffleSeed = freshSeed(nowMs);
    s.shuffleStart = ShuffleOrder::startAt(queue.size(), s.shuffleSeed, index);
  }
}

// Seeking a playing track to or past its end clamps ms to the length. catchUp then finds played
// equal to the length and moves on: for example, a 180000 ms track sought to 200000 ms advances to
// the next track.
void seekTo(PlayerState& s, const Playlist& pl, int64_t ms, int64_t nowMs) {
  ms = std::min<int64_t>(ms, lengthOf(pl.track(s.position)));
  if (s.transport == Transport::Paused) {
    s.elapsedMs = ms;
    return;
  }
  s.startedAtMs = nowMs - ms;
  catchUp(s, pl, nowMs);
}

}  // namespace qvsim
