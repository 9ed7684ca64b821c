/*
 * Implements MpdPlayer's player words over one Session: each command acts on MPD through s.mpd(),
 * and many then answer with show's now-playing reply. The session records which playlist the MPD
 * queue holds through queueHolds, and queuePlaylist checks that record so a playlist is loaded
 * only when the queue holds another. Search results live in a stored playlist named kResultsName.
 * answer builds a player for each call and turns an MpdError into a failure reply.
 */
#include "Commands.h"

#include <algorithm>

#include "AlbumArt.h"
#include "CallWords.h"
#include "Dispatch.h"
#include "LibraryExport.h"
#include "MpdPlayer.h"

namespace qvmpd {

using qvplayer::noPlaylist;
using qvplayer::noTrack;

std::string MpdPlayer::show() {
  const auto [status, song] = s.mpd().statusAndSong();
  // A stopped player, or one with no current song, answers with the fixed not-playing text.
  if (status.state == PlayState::Stopped || !song) return std::string(kNotPlaying);
  // A queue that holds no known playlist gives an empty PlaylistRef, so the playlist fields come
  // out empty.
  const PlaylistRef playlist = s.queuePlaylist(status).value_or(PlaylistRef{});
  return nowPlayingReply(*song, status.elapsedMs, playlist, artFor(s, *song));
}

std::string MpdPlayer::skip(bool forward) {
  // From a stop, skipping leaves MPD alone and answers with the not-playing text.
  if (s.mpd().status().state == PlayState::Stopped) return std::string(kNotPlaying);
  if (forward) s.mpd().next();
  else s.mpd().previous();
  return show();
}

std::string MpdPlayer::playPause() {
  const Status status = s.mpd().status();
  if (status.state == PlayState::Playing) s.mpd().setPaused(true);
  else start(status);
  return show();
}

std::string MpdPlayer::startPlay() {
  start(s.mpd().status());
  return show();
}

std::string MpdPlayer::playPlaylist(const std::string& id) {
  const auto name = s.playlistName(id);
  if (!name) return noPlaylist(id);
  if (name == Session::kLibrary) s.mpd().queueLibrary();
  else s.mpd().queuePlaylist(*name);
  // Recording the id lets show and queuePlaylist name the playlist the queue now holds.
  s.queueHolds(id);
  if (s.mpd().status().queueLength > 0) s.mpd().play();  // an empty playlist leaves MPD stopped
  return show();
}

// A track that the playlist lacks plays within the library.
std::string MpdPlayer::playSong(const std::string& playlistId, const std::string& trackId) {
  const auto uri = s.trackUri(trackId);
  if (!uri) return noTrack(trackId);
  std::vector<unsigned> positions;
  // The named playlist is tried first, then the library; a track found in neither queue answers
  // with noTrack.
  if (const auto name = s.playlistName(playlistId)) {
    queuePlaylist(playlistId, *name);
    positions = s.mpd().queuePositions(*uri);
  }
  if (positions.empty()) {
    queuePlaylist(s.libraryId(), Session::kLibrary);
    positions = s.mpd().queuePositions(*uri);
  }
  if (positions.empty()) return noTrack(trackId);
  // A track listed more than once plays at its first position.
  s.mpd().playPosition(positions.front());
  return show();
}

std::string MpdPlayer::showPlaylist(const std::string& id) {
  const auto name = s.playlistName(id);
  if (!name) return noPlaylist(id) + std::string(kSeparator);
  std::string out;
  for (const Song& song : songsOf(*name)) appendListingLine(out, id, s.trackId(song), song);
  // The playlist's shown name is the last field, with no separator after it.
  return out + qvplayer::withoutSeparator(Session::shownName(*name));
}

std::string MpdPlayer::currentSongId() {
  if (s.mpd().status().state == PlayState::Stopped) return {};
  const auto song = s.mpd().currentSong();
  return song ? s.trackId(*song) : std::string();
}

// MPD plays no audio CDs.
std::string MpdPlayer::listPlaylists(bool audioCdsOnly) {
  if (audioCdsOnly) return {};
  std::string out;
  // The library always comes first, ahead of the stored playlists sorted by name.
  appendPlaylistEntry(out, s.libraryId(), kLibraryName);
  std::vector<std::string> names = s.mpd().storedPlaylists();
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) appendPlaylistEntry(out, s.playlistId(name), name);
  return out;
}

std::string MpdPlayer::search(const std::string& term, qvplayer::SearchField field, bool createPlaylist) {
  if (term.empty()) return std::string(kNoMatches);
  const std::vector<Song> found = s.mpd().search(field, term);
  if (found.empty()) return std::string(kNoMatches);
  std::string playlistId, lastField;
  if (!createPlaylist) {
    playlistId = s.libraryId();
  } else {
    std::vector<std::string> uris;
    for (const Song& song : found) uris.push_back(song.uri);
    s.mpd().setPlaylistSongs(std::string(kResultsName), uris);
    // Only a created playlist makes the reply end with its id; otherwise the links point into the
    // library and no last field follows.
    playlistId = lastField = s.playlistId(std::string(kResultsName));
  }
  std::string out;
  for (const Song& song : found) appendListingLine(out, playlistId, s.trackId(song), song);
  return out + lastField;
}

std::string MpdPlayer::libraryFile() { return writeLibraryFile(s); }

qvplayer::PlayerStatus MpdPlayer::status() {
  const Status st = s.mpd().status();
  const qvplayer::Transport transport = st.state == PlayState::Playing  ? qvplayer::Transport::Playing
                                        : st.state == PlayState::Paused ? qvplayer::Transport::Paused
                                                                        : qvplayer::Transport::Stopped;
  // MPD's repeat with single maps to repeating one track; single without repeat counts as off.
  const qvplayer::Repeat repeat = !st.repeat ? qvplayer::Repeat::Off : st.single ? qvplayer::Repeat::One : qvplayer::Repeat::All;
  // A negative MPD volume reports as no volume at all.
  return {transport, st.volume < 0 ? std::nullopt : std::optional<int>(st.volume), st.random, repeat};
}

std::optional<int> MpdPlayer::setVolume(int level) {
  s.mpd().setVolume(unsigned(level));
  // The level is echoed as given, not read back from MPD.
  return level;
}

std::string MpdPlayer::noVolumeControl() { return "MPD at " + s.mpd().address() + " has no volume control."; }

std::string MpdPlayer::createResults() {
  const std::string name(kResultsName);
  // Setting an empty song list leaves the results playlist in place but empty.
  s.mpd().setPlaylistSongs(name, {});
  return s.playlistId(name);
}

std::string MpdPlayer::addToResults(const std::string& trackId) {
  const auto uri = s.trackUri(trackId);
  if (!uri) return noTrack(trackId);
  s.mpd().appendToPlaylist(std::string(kResultsName), *uri);
  return {};
}

// With no results to play, the player carries on as it was.
std::string MpdPlayer::playResults() {
  const std::string name(kResultsName);
  try {
    // An empty results playlist, or one MPD refuses to list, leaves playback as it was.
    if (s.mpd().playlistSongs(name).empty()) return show();
  } catch (const MpdRefusal&) {
    return show();  // no search has made the playlist yet
  }
  return playPlaylist(s.playlistId(name));
}

std::string MpdPlayer::setShuffle(bool on) {
  s.mpd().setRandom(on);
  return {};
}

std::string MpdPlayer::setRepeat(qvplayer::Repeat repeat) {
  s.mpd().setRepeat(repeat != qvplayer::Repeat::Off, repeat == qvplayer::Repeat::One);
  return {};
}

// Play from a stop: the queue as it is, else the whole library from the start.
void MpdPlayer::start(const Status& status) {
  // Paused resumes in place and playing is left alone; a stopped, empty queue is first filled with
  // the whole library and recorded as holding it.
  if (status.state == PlayState::Paused) return s.mpd().setPaused(false);
  if (status.state == PlayState::Playing) return;
  if (status.queueLength == 0) {
    s.mpd().queueLibrary();
    s.queueHolds(s.libraryId());
  }
  s.mpd().play();
}

// Fills the queue with the playlist, unless it holds it already.
void MpdPlayer::queuePlaylist(const std::string& id, const std::string& name) {
  // Checked against the session's record of the queue, so asking for the playlist already queued
  // leaves MPD's queue untouched.
  if (s.queuePlaylist(s.mpd().status()).value_or(PlaylistRef{}).id == id) return;
  if (name == Session::kLibrary) s.mpd().queueLibrary();
  else s.mpd().queuePlaylist(name);
  s.queueHolds(id);
}

std::vector<Song> MpdPlayer::songsOf(const std::string& name) {
  // Session::kLibrary names the whole library, read with allSongs; any other name is a stored
  // playlist.
  return name == Session::kLibrary ? s.mpd().allSongs() : s.mpd().playlistSongs(name);
}

std::string answer(std::string_view scriptName, const std::vector<std::string_view>& args, Session& session) {
  MpdPlayer player(session);
  try {
    return qvplayer::dispatch(player, scriptName, args);
  } catch (const MpdError& e) {
    // Only MpdError becomes a failure reply; other exceptions pass out of answer.
    return qvplayer::failureReply(scriptName, args, e.what());
  }
}

}  // namespace qvmpd
