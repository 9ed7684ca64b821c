#pragma once
// The MPD player as the typed backend of the shared dispatch: the command words
// answered from MPD, its queue being MPD's queue.
#include <optional>
#include <string>
#include <vector>

#include "PlayerBackend.h"
#include "StructuredWords.h"
#include "Session.h"

namespace qvmpd {

class MpdPlayer : public qvplayer::PlayerBackend {
 public:
  explicit MpdPlayer(Session& session) : s(session) {}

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
  std::string libraryFile() override;
  qvplayer::PlayerStatus status() override;
  std::optional<int> setVolume(int level) override;
  int& levelBeforeMute() override { return s.memory().levelBeforeMute; }
  std::string noVolumeControl() override;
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
  // Play from a stop: the queue as it is, else the whole library from the start.
  void start(const Status& status);
  // Fills the queue with the playlist, unless it holds it already.
  void queuePlaylist(const std::string& id, const std::string& name);
  std::vector<Song> songsOf(const std::string& name);

  qvplayer::QueueHeader header();
  // The song's URI; refused when the id is not a song's.
  std::string uriOf(const std::string& trackId);
  // Refused when the position is not in the queue of this length.
  static void checkPosition(unsigned position, unsigned length);
  // Where "next" puts songs: after the current one, at the start while stopped.
  static unsigned nextPosition(const Status& status);

  Session& s;
};

}  // namespace qvmpd
