#pragma once
// The built-in player as the typed backend of the shared dispatch: the command words
// answered from its state, its library and its clock.
#include <optional>
#include <string>

#include "PlayerBackend.h"
#include "StructuredWords.h"
#include "Playlist.h"
#include "Session.h"

namespace qvsim {

class SimPlayer : public qvplayer::PlayerBackend {
 public:
  explicit SimPlayer(Session& session) : s(session) {}

  // The words of the scripts (Commands.cpp).
  std::string show() override;
  std::string skip(bool forward) override;
  std::string playPause() override;
  std::string startPlay() override;
  std::string playPlaylist(const std::string& id) override;
  std::string playSong(const std::string& playlistId, const std::string& trackId) override;
  std::string showPlaylist(const std::string& id) override;
  std::string currentSongId() override;
  std::string listPlaylists(bool audioCdsOnly) override;
  std::string search(const std::string& term, qvplayer::SearchField field, bool createPlaylist) override;
  std::string libraryFile() override { return s.env().libraryPath; }
  qvplayer::PlayerStatus status() override;
  std::optional<int> setVolume(int level) override;
  int& levelBeforeMute() override { return s.state().levelBeforeMute; }
  std::string noVolumeControl() override { return {}; }  // it always has one
  std::string createResults() override;
  std::string addToResults(const std::string& trackId) override;
  std::string playResults() override;
  std::string setShuffle(bool on) override;
  std::string setRepeat(qvplayer::Repeat repeat) override;

  // The structured words (QueueCommands.cpp).
  qvplayer::QueuePage queue(unsigned start, unsigned count) override;
  qvplayer::QueueHeader queueAdd(qvplayer::Insert where, const std::vector<std::string>& trackIds) override;
  qvplayer::QueueHeader queueMove(unsigned from, unsigned to) override;
  qvplayer::QueueHeader queueDelete(const std::vector<unsigned>& positions) override;
  qvplayer::QueueHeader queueClear() override;
  qvplayer::QueueHeader playQueue(unsigned position) override;
  qvplayer::QueueHeader playTrack(const std::string& trackId) override;
  void seek(unsigned positionMs) override;
  std::string art(const std::string& trackId) override;
  qvplayer::Changes changes(const std::string& mark) override;
  std::vector<std::string> capabilities() override { return qvplayer::allStructuredWords(); }

 private:
  // The current playlist with the clock brought up to now; nothing when none was chosen
  // or it is gone, which stops the player.
  std::optional<Playlist> settle();
  std::string nowPlaying(const Playlist& pl);
  std::string play();
  void leaveResults();

  // What the queue holds now (an empty list before anything was played), settled.
  Playlist currentQueue();
  qvplayer::QueueHeader header(const Playlist& queue);
  // The queue as a list of library tracks, to be edited; refused for the audio CD.
  std::vector<uint32_t> editableQueue(const Playlist& queue);
  // Writes the edited queue; index is where the current track stands in it now.
  qvplayer::QueueHeader storeQueue(std::vector<uint32_t> tracks, uint32_t index);
  uint32_t libraryTrackIndex(const std::string& trackId);

  Session& s;
};

}  // namespace qvsim
