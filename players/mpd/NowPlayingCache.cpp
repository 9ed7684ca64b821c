#include "NowPlayingCache.h"

#include <poll.h>

#include <algorithm>
#include <exception>

namespace qvmpd {

namespace {

// What the status and the current song show; the database for a song's tags updated.
constexpr auto kWatchedEvents =
    mpd_idle(MPD_IDLE_PLAYER | MPD_IDLE_MIXER | MPD_IDLE_OPTIONS | MPD_IDLE_QUEUE | MPD_IDLE_DATABASE);

}  // namespace

NowPlayingCache::NowPlayingCache(std::function<mpd_connection*()> connect) : connect_(std::move(connect)) {}

NowPlayingCache::~NowPlayingCache() { stopWatching(); }

void NowPlayingCache::drop() { kept_.reset(); }

void NowPlayingCache::stopWatching() {
  if (idle_) mpd_connection_free(idle_);
  idle_ = nullptr;
}

// A copy filled before the watch began may have missed a change: it is dropped.
bool NowPlayingCache::startWatching() {
  drop();
  if (Clock::now() < retryAt_) return false;
  try {
    idle_ = connect_();
  } catch (const std::exception&) {
    retryAt_ = Clock::now() + kIdleRetryDelay;
    return false;  // the main connection reports why
  }
  if (mpd_send_idle_mask(idle_, kWatchedEvents)) return true;
  stopWatching();
  retryAt_ = Clock::now() + kIdleRetryDelay;
  return false;
}

bool NowPlayingCache::takeNotices() {
  if (!idle_) return startWatching();
  pollfd watch{mpd_connection_get_fd(idle_), POLLIN, 0};
  if (poll(&watch, 1, 0) <= 0) return true;  // nothing changed
  drop();
  if (mpd_recv_idle(idle_, false) != 0 && mpd_send_idle_mask(idle_, kWatchedEvents)) return true;
  // Closed by MPD (a restart, its connection limit) or failed: made again at once.
  stopWatching();
  return startWatching();
}

std::optional<NowPlaying> NowPlayingCache::read() {
  const bool watched = takeNotices();
  if (!kept_) return std::nullopt;
  const auto age = Clock::now() - filledAt_;
  if (age > (watched ? kWatchedMaxAge : kUnwatchedMaxAge)) {
    drop();
    return std::nullopt;
  }
  NowPlaying now = *kept_;
  auto& [status, song] = now;
  if (status.state == PlayState::Playing) {
    const auto movedMs = std::chrono::duration_cast<std::chrono::milliseconds>(age).count();
    status.elapsedMs += unsigned(movedMs);
    if (song && song->durationMs > 0) status.elapsedMs = std::min(status.elapsedMs, song->durationMs);
  }
  return now;
}

void NowPlayingCache::fill(const Status& status, const std::optional<Song>& song) {
  kept_ = NowPlaying{status, song};
  filledAt_ = Clock::now();
}

}  // namespace qvmpd
