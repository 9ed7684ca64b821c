#pragma once
// One call of the player: where its files are, its state, the library and the
// playlists, each opened only when the command needs it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Library.h"
#include "PlayerState.h"
#include "Playlist.h"

namespace qvsim {

struct Environment {
  std::string libraryPath;  // QUAVERLY_LIBRARY
  std::string tempDir;      // QUAVERLY_TEMP: where the cover picture goes
  std::string dataDir;      // QUAVERLY_DATA: state and cache
  static Environment fromProcess();
};

// A list of library tracks the player keeps in a file of its own: the search-results
// playlist, and the play queue once it was edited.
struct TrackList {
  std::string id;
  std::vector<uint32_t> tracks;  // library track indices
};

// Identifies one version of a file: a served player trusts what it read before while
// the file still has it.
struct FileVersion {
  uint64_t inode = 0, size = 0;
  int64_t mtimeNs = 0;
  bool operator==(const FileVersion&) const = default;
};

// A track list as read from its file, and the version of the file it was read from.
struct KeptList {
  std::optional<std::optional<TrackList>> list;  // outer: read yet
  FileVersion version;
};

// What a served player keeps between calls: its state, the mapped library, the search
// results and the queue, each with the file version it was read from. A call without one
// starts empty.
struct Memo {
  std::optional<PlayerState> state;
  FileVersion stateVersion;
  std::optional<Library> library;
  std::string libraryPath;
  FileVersion libraryVersion;
  KeptList results;
  KeptList queue;
};

class Session {
 public:
  // memo: kept by a served player across calls; null for a single call.
  Session(Environment env, int64_t nowMs, Memo* memo = nullptr);

  const Environment& env() const { return env_; }
  int64_t now() const { return nowMs_; }
  PlayerState& state() { return state_; }

  // Throws LibraryError when the library cannot be read.
  const Library& library();

  // Looks a playlist up by id: the audio CD, the search results, a library playlist.
  std::optional<Playlist> findPlaylist(const std::string& id);
  Playlist libraryPlaylist();
  // The playlist of the state; nothing when none was chosen or it is gone.
  std::optional<Playlist> currentPlaylist();

  // The search-results playlist: its id, and its tracks as library track indices.
  std::optional<std::string> resultsId();
  std::string newResults(const std::vector<uint32_t>& trackIndices);
  void appendResult(uint32_t trackIndex);

  // Makes the queue the list of these tracks (the state's playlist is then kQueueId).
  void setQueue(std::vector<uint32_t> trackIndices);

  // Writes the state when the call changed it.
  void save();

 private:
  std::string statePath() const { return env_.dataDir + "/player-state"; }
  std::string resultsPath() const { return env_.dataDir + "/player-results"; }
  std::string queuePath() const { return env_.dataDir + "/player-queue"; }
  const std::optional<TrackList>& results() { return readList(memo_.results, resultsPath()); }
  const std::optional<TrackList>& readList(KeptList& kept, const std::string& path);
  void writeList(KeptList& kept, const std::string& path, TrackList list);
  // Keeps the state for the next call while the file stays at this version.
  void remember(const FileVersion& stateVersion);

  Environment env_;
  int64_t nowMs_;
  PlayerState state_;
  PlayerState saved_;
  Memo ownMemo_;
  Memo& memo_;
  bool libraryChecked_ = false;
};

}  // namespace qvsim
