// The structured words of the built-in player: its play queue is the playlist it plays,
// held as it is until an edit makes it a list of tracks of its own (Session::setQueue).
#include <algorithm>
#include <charconv>

#include "CallWords.h"
#include "CoverArt.h"
#include "FileStamp.h"
#include "SimPlayer.h"
#include "TrackArt.h"
#include "Transport.h"

namespace qvsim {

using qvplayer::noPosition;
using qvplayer::noTrack;
using qvplayer::QueueHeader;
using qvplayer::Refused;

Playlist SimPlayer::currentQueue() {
  if (const auto pl = settle()) return *pl;
  return Playlist::ofTracks(s.library(), std::string(kQueueId), "", {});
}

// The version counts the queue's changes; the library's stamp joins it, since a playlist
// held as it is changes with the library file.
QueueHeader SimPlayer::header(const Playlist& queue) {
  const PlayerState& st = s.state();
  const qvplayer::FileStamp library = qvplayer::FileStamp::of(s.env().libraryPath);
  QueueHeader h;
  h.version = std::to_string(st.queueVersion) + "-" + std::to_string(library.modifiedNs);
  h.length = queue.size();
  if (st.transport != Transport::Stopped) h.current = st.position;
  return h;
}

qvplayer::QueuePage SimPlayer::queue(unsigned start, unsigned count) {
  const Playlist q = currentQueue();
  qvplayer::QueuePage page{header(q), start, {}};
  for (uint32_t i = start; i < q.size() && i - start < count; ++i) {
    const TrackView t = q.track(i);
    page.entries.push_back({t.id, std::string(t.name), std::string(t.artist), std::string(t.album),
                            t.totalMs ? std::optional<unsigned>(t.totalMs) : std::nullopt});
  }
  return page;
}

std::vector<uint32_t> SimPlayer::editableQueue(const Playlist& queue) {
  auto tracks = queue.libraryTracks();
  if (!tracks) throw Refused("The audio CD plays as it is; its queue cannot be changed.");
  return *tracks;
}

QueueHeader SimPlayer::storeQueue(std::vector<uint32_t> tracks, uint32_t index) {
  s.setQueue(std::move(tracks));
  PlayerState& st = s.state();
  holdInQueue(st, std::string(kQueueId));
  const Playlist q = *s.findPlaylist(std::string(kQueueId));
  queueChanged(st, q, index, s.now());
  return header(q);
}

uint32_t SimPlayer::libraryTrackIndex(const std::string& trackId) {
  uint32_t id = 0;
  const auto [end, ec] = std::from_chars(trackId.data(), trackId.data() + trackId.size(), id);
  const auto index = ec == std::errc() && end == trackId.data() + trackId.size() ? s.library().findTrack(id)
                                                                                  : std::nullopt;
  if (!index) throw Refused(noTrack(trackId));
  return *index;
}

// While stopped nothing is current: "next" then means the start of the queue.
QueueHeader SimPlayer::queueAdd(qvplayer::Insert where, const std::vector<std::string>& trackIds) {
  const Playlist q = currentQueue();
  std::vector<uint32_t> added;
  for (const std::string& id : trackIds) added.push_back(libraryTrackIndex(id));
  std::vector<uint32_t> tracks = editableQueue(q);
  const PlayerState& st = s.state();
  const bool current = st.transport != Transport::Stopped;
  const uint32_t at = where == qvplayer::Insert::End ? uint32_t(tracks.size()) : current ? st.position + 1 : 0;
  tracks.insert(tracks.begin() + at, added.begin(), added.end());
  // The current track keeps its place in the list; an empty queue had none.
  const uint32_t index = q.size() == 0 ? 0 : at <= st.position ? st.position + uint32_t(added.size()) : st.position;
  return storeQueue(std::move(tracks), index);
}

QueueHeader SimPlayer::queueMove(unsigned from, unsigned to) {
  const Playlist q = currentQueue();
  if (from >= q.size()) throw Refused(noPosition(from, q.size()));
  if (to >= q.size()) throw Refused(noPosition(to, q.size()));
  std::vector<uint32_t> tracks = editableQueue(q);
  const uint32_t moved = tracks[from];
  tracks.erase(tracks.begin() + from);
  tracks.insert(tracks.begin() + to, moved);
  uint32_t index = s.state().position;
  if (index == from) index = to;
  else if (from < index && to >= index) --index;
  else if (from > index && to <= index) ++index;
  return storeQueue(std::move(tracks), index);
}

// A deleted current track gives its place to the one after it, which plays from its
// start; with none after it the player stops.
QueueHeader SimPlayer::queueDelete(const std::vector<unsigned>& positions) {
  const Playlist q = currentQueue();
  for (unsigned position : positions)
    if (position >= q.size()) throw Refused(noPosition(position, q.size()));
  std::vector<uint32_t> tracks = editableQueue(q);
  PlayerState& st = s.state();
  uint32_t index = st.position;
  bool currentGone = false;
  for (unsigned position : positions) {  // from the last to the first
    tracks.erase(tracks.begin() + position);
    if (position < index) --index;
    else if (position == index) currentGone = true;
  }
  if (currentGone && st.transport != Transport::Stopped) {
    if (index < tracks.size()) {
      st.startedAtMs = s.now();
      st.elapsedMs = 0;
    } else {
      stop(st);
      index = 0;
    }
  }
  return storeQueue(std::move(tracks), std::min<uint32_t>(index, tracks.empty() ? 0 : uint32_t(tracks.size() - 1)));
}

QueueHeader SimPlayer::queueClear() {
  currentQueue();
  stop(s.state());
  return storeQueue({}, 0);
}

QueueHeader SimPlayer::playQueue(unsigned position) {
  const Playlist q = currentQueue();
  if (position >= q.size()) throw Refused(noPosition(position, q.size()));
  startPlaylist(s.state(), q, s.now(), position);
  return header(q);
}

QueueHeader SimPlayer::playTrack(const std::string& trackId) {
  Playlist q = currentQueue();
  const PlayerState& st = s.state();
  const bool current = st.transport != Transport::Stopped;
  auto found = q.find(trackId, current ? st.position + 1 : 0);
  if (!found) found = q.find(trackId);
  if (!found) {
    queueAdd(qvplayer::Insert::Next, {trackId});
    q = currentQueue();
    found = current ? st.position + 1 : 0;
  }
  startPlaylist(s.state(), q, s.now(), *found);
  return header(q);
}

void SimPlayer::seek(unsigned positionMs) {
  if (s.state().transport == Transport::Stopped) throw Refused("Nothing is playing.");
  const auto pl = settle();
  if (!pl || s.state().transport == Transport::Stopped) throw Refused("Nothing is playing.");
  seekTo(s.state(), *pl, positionMs, s.now());
}

// Every album has a generated cover; a track without an album has none.
std::string SimPlayer::art(const std::string& trackId) {
  qvplayer::TrackArt kept(s.env().tempDir);
  if (const auto known = kept.kept(trackId)) return *known;
  std::optional<TrackView> track;
  const Playlist cd = Playlist::audioCd();
  if (const auto position = cd.find(trackId)) track = cd.track(*position);
  else track = libraryTrack(s.library(), libraryTrackIndex(trackId));
  return kept.keep(trackId, track->album.empty() ? std::string() : coverPng(track->album));
}

qvplayer::Changes SimPlayer::changes(const std::string& mark) {
  return qvplayer::libraryFileChanges(s.env().libraryPath, mark);
}

}  // namespace qvsim
