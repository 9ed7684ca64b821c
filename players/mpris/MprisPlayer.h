#pragma once
// The desktop player as the typed backend of the shared dispatch: the command words
// answered by an MPRIS player on the session bus.
#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "PlayerBackend.h"
#include "Session.h"
#include "Track.h"

namespace qvmpris {

// The current list of a player with the TrackList interface, beside its own playlists.
inline constexpr char kTrackListId[] = "0";

class MprisPlayer : public qvplayer::PlayerBackend {
 public:
  explicit MprisPlayer(Session& session) : s(session) {}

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
  std::string libraryFile() override { return {}; }
  qvplayer::PlayerStatus status() override;
  std::optional<int> setVolume(int level) override;
  int& levelBeforeMute() override { return s.memory().levelBeforeMute; }
  std::string noVolumeControl() override { return notOffered("a volume control"); }
  std::string createResults() override { return notOffered("a playlist of search results"); }
  std::string addToResults(const std::string&) override { return createResults(); }
  std::string playResults() override { return show(); }
  std::string setShuffle(bool on) override;
  std::string setRepeat(qvplayer::Repeat repeat) override;

  // The structured words (QueueCommands.cpp). The queue is the TrackList interface's
  // list; a player without it has none.
  qvplayer::QueuePage queue(unsigned start, unsigned count) override;
  qvplayer::QueueHeader queueAdd(qvplayer::Insert where, const std::vector<std::string>& trackIds) override;
  qvplayer::QueueHeader queueDelete(const std::vector<unsigned>& positions) override;
  qvplayer::QueueHeader queueClear() override;
  qvplayer::QueueHeader playQueue(unsigned position) override;
  qvplayer::QueueHeader playTrack(const std::string& trackId) override;
  void seek(unsigned positionMs) override;
  std::string art(const std::string& trackId) override;
  qvplayer::Changes changes(const std::string& mark) override;
  std::vector<std::string> capabilities() override;

  // Shared by the words.
  std::string notOffered(const std::string& what);
  QString playbackStatus();
  Track currentTrack();
  // The tracks of the TrackList interface, as object paths, in order; empty without it.
  QStringList trackPaths();
  // Their metadata (GetTracksMetadata), in the order asked.
  std::vector<Track> tracksOf(const QStringList& paths);
  // Waits until the player has loaded a track other than before, at most kSettleMs.
  void waitForAnotherTrack(const Track& before);

 private:
  // The TrackList's paths, refused when the player has no TrackList.
  QStringList queuePaths();
  qvplayer::QueueHeader header(const QStringList& paths);
  // Refused unless the player lets its TrackList be changed.
  void requireEditable();
  // Where a track of the library file lives, as a URI; refused when it is nowhere.
  QString locationOf(const std::string& trackId);

  Session& s;
};

}  // namespace qvmpris
