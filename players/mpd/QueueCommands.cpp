// The structured words of the MPD player: the play queue is MPD's own, so every other
// client sees the same queue and every change it makes shows here.
#include <algorithm>

#include "CallWords.h"
#include "MpdPlayer.h"
#include "TrackArt.h"

namespace qvmpd {

using qvplayer::QueueHeader;
using qvplayer::Refused;

namespace {

// The changes mark: the database's update time, song count and play time, then the
// stored playlists' digest.
std::string markOf(const LibraryMarks& marks) {
  return std::to_string(marks.databaseUpdated) + "." + std::to_string(marks.songs) + "." +
         std::to_string(marks.playTime) + "-" + marks.playlists;
}

}  // namespace

QueueHeader MpdPlayer::header() {
  const Status st = s.mpd().status();
  QueueHeader h{std::to_string(st.queueVersion), st.queueLength, std::nullopt};
  if (st.state != PlayState::Stopped) h.current = st.songPos;
  return h;
}

std::string MpdPlayer::uriOf(const std::string& trackId) {
  const auto uri = s.trackUri(trackId);
  if (!uri) throw Refused(qvplayer::noTrack(trackId));
  return *uri;
}

void MpdPlayer::checkPosition(unsigned position, unsigned length) {
  if (position >= length) throw Refused(qvplayer::noPosition(position, length));
}

unsigned MpdPlayer::nextPosition(const Status& st) {
  return st.state != PlayState::Stopped && st.songPos ? *st.songPos + 1 : 0;
}

qvplayer::QueuePage MpdPlayer::queue(unsigned start, unsigned count) {
  qvplayer::QueuePage page{header(), start, {}};
  const unsigned end = std::min(page.header.length, start + std::min(count, page.header.length));
  if (start >= end) return page;
  for (const Song& song : s.mpd().queueSongs(start, end))
    page.entries.push_back({s.trackId(song), displayName(song), song.artist, song.album,
                            song.durationMs ? std::optional<unsigned>(song.durationMs) : std::nullopt});
  return page;
}

QueueHeader MpdPlayer::queueAdd(qvplayer::Insert where, const std::vector<std::string>& trackIds) {
  std::vector<std::string> uris;
  for (const std::string& id : trackIds) uris.push_back(uriOf(id));
  std::optional<unsigned> at;
  if (where == qvplayer::Insert::Next) at = nextPosition(s.mpd().status());
  s.mpd().addToQueue(uris, at);
  return header();
}

QueueHeader MpdPlayer::queueMove(unsigned from, unsigned to) {
  const unsigned length = s.mpd().status().queueLength;
  checkPosition(from, length);
  checkPosition(to, length);
  s.mpd().moveInQueue(from, to);
  return header();
}

QueueHeader MpdPlayer::queueDelete(const std::vector<unsigned>& positions) {
  const unsigned length = s.mpd().status().queueLength;
  for (unsigned position : positions) checkPosition(position, length);
  s.mpd().deleteFromQueue(positions);
  return header();
}

QueueHeader MpdPlayer::queueClear() {
  s.mpd().clearQueue();
  return header();
}

QueueHeader MpdPlayer::playQueue(unsigned position) {
  checkPosition(position, s.mpd().status().queueLength);
  s.mpd().playPosition(position);
  return header();
}

QueueHeader MpdPlayer::playTrack(const std::string& trackId) {
  const std::string uri = uriOf(trackId);
  const Status st = s.mpd().status();
  const unsigned next = nextPosition(st);
  const std::vector<unsigned> held = s.mpd().queuePositions(uri);
  const auto after = std::find_if(held.begin(), held.end(), [&](unsigned p) { return p >= next; });
  unsigned position = after != held.end() ? *after : held.empty() ? next : held.front();
  if (held.empty()) s.mpd().addToQueue({uri}, position);
  s.mpd().playPosition(position);
  return header();
}

void MpdPlayer::seek(unsigned positionMs) {
  if (s.mpd().status().state == PlayState::Stopped) throw Refused("Nothing is playing.");
  s.mpd().seek(positionMs);
}

// The song's embedded picture, else the cover file of its folder.
std::string MpdPlayer::art(const std::string& trackId) {
  qvplayer::TrackArt kept(s.env().tempDir);
  if (const auto known = kept.kept(trackId)) return *known;
  const std::string uri = uriOf(trackId);
  return kept.keep(trackId, s.mpd().albumArt(uri));
}

// The search results playlist that the pages' searches rewrite is left out: it is the
// player's own, and would make every search look like a change.
qvplayer::Changes MpdPlayer::changes(const std::string& mark) {
  const LibraryMarks now = s.mpd().libraryMarks(std::string(kResultsName));
  const std::string current = markOf(now);
  const size_t dash = mark.find('-');
  const bool known = dash != std::string::npos;
  const size_t currentDash = current.find('-');
  return {current, !known || mark.substr(0, dash) != current.substr(0, currentDash),
          !known || mark.substr(dash + 1) != now.playlists};
}

}  // namespace qvmpd
