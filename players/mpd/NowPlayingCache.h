#pragma once
// The served player's copy of MPD's status and current song, so that a page costs no
// round trip to MPD. A second connection waits in MPD's idle for changes to the player,
// the volume, the options, the queue and the database; any change it reports empties the copy, to be
// asked for again. The elapsed time is counted on from the one MPD gave while playing.
// Without a working idle connection the copy is trusted only briefly.
#include <mpd/client.h>

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

#include "MpdClient.h"

namespace qvmpd {

// Whatever MPD did unannounced shows after this long at the latest when the idle
// connection cannot be had.
inline constexpr std::chrono::milliseconds kUnwatchedMaxAge{300};
// Even a watched copy is asked again after this long, so that nothing missed lasts.
inline constexpr std::chrono::milliseconds kWatchedMaxAge{5000};
// An idle connection that could not be made is tried again after this long, not at
// every call.
inline constexpr std::chrono::milliseconds kIdleRetryDelay{1000};

class NowPlayingCache {
 public:
  // connect: a new connection to MPD, logged in; throws when MPD cannot be reached.
  explicit NowPlayingCache(std::function<mpd_connection*()> connect);
  ~NowPlayingCache();
  NowPlayingCache(const NowPlayingCache&) = delete;
  NowPlayingCache& operator=(const NowPlayingCache&) = delete;

  // The kept status and song, with the elapsed time counted on to now; nothing when
  // they must be asked for again. MPD's change notices are taken in first.
  std::optional<NowPlaying> read();
  // Takes what MPD answered; read() was called before, so the idle connection is
  // watching since before MPD answered.
  void fill(const Status& status, const std::optional<Song>& song);
  void drop();

 private:
  using Clock = std::chrono::steady_clock;

  // Takes in the changes MPD reported; false when there is no working idle connection.
  bool takeNotices();
  bool startWatching();
  void stopWatching();

  std::function<mpd_connection*()> connect_;
  mpd_connection* idle_ = nullptr;
  Clock::time_point retryAt_{};  // no new idle connection is tried before
  std::optional<NowPlaying> kept_;
  Clock::time_point filledAt_{};
};

}  // namespace qvmpd
