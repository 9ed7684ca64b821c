/*
 * Carries out the simulated player's commands on the state a Session holds: each public SimPlayer
 * method answers one command word, and answer hands a call to the dispatcher, which picks the
 * method. Most methods first call settle, which brings the stored state in line with the current
 * library and clock, and nowPlaying builds the reply, writing a cover picture on the way.
 * answerCall wraps one whole call: it opens a Session, answers, saves, and turns any exception
 * into a one-line reply.
 */
#include "Commands.h"

#include <unistd.h>

#include <charconv>
#include <optional>

#include "CallWords.h"
#include "CoverArt.h"
#include "Dispatch.h"
#include "Files.h"
#include "Replies.h"
#include "Search.h"
#include "SimPlayer.h"
#include "Transport.h"

namespace qvsim {

using qvplayer::noPlaylist;
using qvplayer::noTrack;

namespace {

// Writes the cover of an album track into the temporary folder, once per track.
std::string_view coverFor(Session& s, const TrackView& track) {
  // A track without an album, or a session without a temporary folder, gets no cover, and the
  // reply then carries an empty art name.
  if (track.album.empty() || s.env().tempDir.empty()) return {};
  const std::string path = s.env().tempDir + "/" + std::string(kArtFileName);
  PlayerState& st = s.state();
  // The cover is rewritten when the track changed or the file can no longer be read, for instance
  // after the temporary folder was emptied; otherwise the file written for this track is reused.
  if (st.artTrackId != track.id || ::access(path.c_str(), R_OK) != 0) {
    if (!qvplayer::makeFolders(s.env().tempDir) || !qvplayer::writeFileAtomically(path, coverPng(track.album)))
      return {};
    st.artTrackId = track.id;
  }
  return kArtFileName;
}

}  // namespace

// A state that no longer fits the library (the track or the playlist is gone) stops the
// player.
std::optional<Playlist> SimPlayer::settle() {
  PlayerState& st = s.state();
  auto pl = s.currentPlaylist();
  // Without a current playlist the player stops and nothing is held as its queue.
  if (!pl) {
    stop(st);
    holdInQueue(st, "");
    return std::nullopt;
  }
  // The stored position must point at the stored track. When the playlist changed under it, the
  // track is looked up again; if it is gone, the player stops at the playlist's first track, or at
  // none when the playlist is empty.
  if (st.position >= pl->size() || pl->track(st.position).id != st.trackId) {
    if (const auto found = pl->find(st.trackId)) {
      st.position = *found;
    } else {
      stop(st);
      st.position = 0;
      st.trackId = pl->size() ? pl->track(0).id : std::string();
    }
  }
  catchUp(st, *pl, s.now());
  return pl;
}

std::string SimPlayer::nowPlaying(const Playlist& pl) {
  const PlayerState& st = s.state();
  if (st.transport == Transport::Stopped) return std::string(kNotPlaying);
  const TrackView track = pl.track(st.position);
  const std::string_view art = coverFor(s, track);
  return nowPlayingReply(track, pl, elapsedMs(st, s.now()), art);
}

std::string SimPlayer::show() {
  if (s.state().transport == Transport::Stopped) return std::string(kNotPlaying);
  const auto pl = settle();
  return pl ? nowPlaying(*pl) : std::string(kNotPlaying);
}

std::string SimPlayer::skip(bool forward) {
  if (s.state().transport == Transport::Stopped) return std::string(kNotPlaying);
  const auto pl = settle();
  if (!pl) return std::string(kNotPlaying);
  // settle may have stopped the player, so the transport is checked again before skipping.
  if (s.state().transport != Transport::Stopped) {
    if (forward) skipForward(s.state(), *pl, s.now());
    else skipBack(s.state(), *pl, s.now());
  }
  return nowPlaying(*pl);
}

// Play from a stop: where the player stopped, else the whole library from the start.
std::string SimPlayer::play() {
  PlayerState& st = s.state();
  // A paused player resumes and answers as show does; only a stopped one starts a playlist.
  if (st.transport == Transport::Paused) resume(st, s.now());
  if (st.transport != Transport::Stopped) return show();
  if (const auto pl = settle(); pl && pl->size() > 0) {
    startPlaylist(st, *pl, s.now(), st.position);
    return nowPlaying(*pl);
  }
  const Playlist library = s.libraryPlaylist();
  startPlaylist(st, library, s.now());
  return nowPlaying(library);
}

std::string SimPlayer::startPlay() { return play(); }

std::string SimPlayer::playPause() {
  PlayerState& st = s.state();
  if (st.transport == Transport::Stopped) return play();
  const auto pl = settle();
  if (st.transport == Transport::Playing) pause(st, s.now());
  else resume(st, s.now());
  return pl ? nowPlaying(*pl) : std::string(kNotPlaying);
}

qvplayer::PlayerStatus SimPlayer::status() {
  if (s.state().transport != Transport::Stopped) settle();  // a track may have ended meanwhile
  const PlayerState& st = s.state();
  return {st.transport, st.volume, st.shuffle, st.repeat};
}

// The player's volume moves in steps of 10.
std::optional<int> SimPlayer::setVolume(int level) {
  // Rounds to the nearest step with halves going up: 44 gives 40, 45 gives 50, 7 gives 10.
  s.state().volume = (level + 5) / 10 * 10;
  return s.state().volume;
}

std::string SimPlayer::playPlaylist(const std::string& id) {
  const auto pl = s.findPlaylist(id);
  if (!pl) return noPlaylist(id);
  startPlaylist(s.state(), *pl, s.now());  // an empty playlist stops the player
  return nowPlaying(*pl);
}

// A track of another playlist, or one the playlist lacks, plays within the library.
std::string SimPlayer::playSong(const std::string& playlistId, const std::string& trackId) {
  std::optional<Playlist> pl = s.findPlaylist(playlistId);
  // pl is replaced by the library when the named playlist is missing or lacks the track, so the
  // reply names the playlist that actually plays.
  std::optional<uint32_t> position = pl ? pl->find(trackId) : std::nullopt;
  if (!position) {
    pl = s.libraryPlaylist();
    position = pl->find(trackId);
    if (!position) return noTrack(trackId);
  }
  startPlaylist(s.state(), *pl, s.now(), position);
  return nowPlaying(*pl);
}

std::string SimPlayer::showPlaylist(const std::string& id) {
  const auto pl = s.findPlaylist(id);
  if (!pl) return noPlaylist(id) + std::string(kSeparator);
  std::string out;
  for (uint32_t i = 0; i < pl->size(); ++i) appendListingLine(out, pl->id(), pl->track(i));
  return out + qvplayer::withoutSeparator(pl->name());
}

std::string SimPlayer::currentSongId() {
  if (s.state().transport == Transport::Stopped) return {};
  const auto pl = settle();
  // settle may stop the player, so the track id is given only when it still plays after settling.
  return pl && s.state().transport != Transport::Stopped ? s.state().trackId : std::string();
}

std::string SimPlayer::listPlaylists(bool audioCdsOnly) {
  std::string out;
  if (!audioCdsOnly) {
    const Library& lib = s.library();
    for (uint32_t i = 0; i < lib.playlistCount(); ++i)
      appendPlaylistEntry(out, std::to_string(lib.playlist(i).id), lib.text(lib.playlist(i).name));
    if (const auto results = s.resultsId()) appendPlaylistEntry(out, *results, kResultsName);
  }
  // The audio CD entry is listed in both cases.
  appendPlaylistEntry(out, kAudioCdId, Playlist::audioCd().name());
  return out;
}

// Emptying the search results must not pull the track from under the listener:
// a track playing from them carries on within the library.
void SimPlayer::leaveResults() {
  PlayerState& st = s.state();
  const auto results = s.resultsId();
  // Only a track playing from the results needs moving; any other state is left as it is.
  if (!results || st.playlistId != *results) return;
  const Playlist library = s.libraryPlaylist();
  if (const auto position = library.find(st.trackId)) {
    // The queue becomes the library and the position is found anew there, so playback carries on
    // at the same track.
    holdInQueue(st, library.id());
    st.position = *position;
  } else {
    stop(st);
    holdInQueue(st, "");
  }
}

std::string SimPlayer::search(const std::string& term, qvplayer::SearchField field, bool createPlaylist) {
  const std::vector<uint32_t> found = searchLibrary(s.library(), term, field);
  if (found.empty()) return std::string(kNoMatches);
  std::string playlistId, lastField;
  // Without a new results playlist the listing names the library and no id follows it; with one,
  // leaveResults runs before newResults replaces the results, and the new id ends the reply.
  if (!createPlaylist) {
    playlistId = s.libraryPlaylist().id();
  } else {
    leaveResults();
    playlistId = lastField = s.newResults(found);
  }
  std::string out;
  for (uint32_t index : found) appendListingLine(out, playlistId, libraryTrack(s.library(), index));
  return out + lastField;
}

std::string SimPlayer::createResults() {
  leaveResults();
  return s.newResults({});
}

std::string SimPlayer::addToResults(const std::string& trackId) {
  uint32_t id = 0;
  // The id must be a whole decimal number with nothing after it: "12" is looked up, while "12a" or
  // "-3" answer noTrack.
  const auto [end, ec] = std::from_chars(trackId.data(), trackId.data() + trackId.size(), id);
  const auto index = ec == std::errc() && end == trackId.data() + trackId.size() ? s.library().findTrack(id)
                                                                                  : std::nullopt;
  if (!index) return noTrack(trackId);
  s.appendResult(*index);
  if (s.state().playlistId == s.resultsId()) ++s.state().queueVersion;  // the queue grew with them
  return {};
}

std::string SimPlayer::playResults() {
  const auto id = s.resultsId();
  const auto pl = id ? s.findPlaylist(*id) : std::nullopt;
  if (!pl || pl->size() == 0) return show();  // nothing to play: the player carries on
  startPlaylist(s.state(), *pl, s.now());
  return nowPlaying(*pl);
}

// Tracks that ended under the old setting ended as it said.
std::string SimPlayer::setShuffle(bool on) {
  // A stopped player has no playlist to settle, so setShuffle is given null.
  const std::optional<Playlist> pl = s.state().transport == Transport::Stopped ? std::nullopt : settle();
  qvsim::setShuffle(s.state(), pl ? &*pl : nullptr, on, s.now());
  return {};
}

std::string SimPlayer::setRepeat(qvplayer::Repeat repeat) {
  if (s.state().transport != Transport::Stopped) settle();
  s.state().repeat = repeat;
  return {};
}

std::string answer(std::string_view scriptName, const std::vector<std::string_view>& args, Session& session) {
  SimPlayer player(session);
  return qvplayer::dispatch(player, scriptName, args);
}

std::string answerCall(const Environment& env, int64_t nowMs, Memo* memo, std::string_view scriptName,
                       const std::vector<std::string_view>& args) {
  try {
    Session session(env, nowMs, memo);
    // save runs only once a reply was made; an exception skips it.
    std::string reply = answer(scriptName, args, session);
    session.save();
    return reply;
  } catch (const LibraryError& e) {
    return e.what();  // one line, shown on the page
  } catch (const std::exception& e) {
    return std::string("The player failed: ") + e.what();
  }
}

}  // namespace qvsim
