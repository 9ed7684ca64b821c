#pragma once
// Everything one or many calls share: the connection to MPD, the stable ids and what
// the player remembers. Served, one session answers every call; run per call, each
// call makes its own.
#include <optional>
#include <string>

#include "FileStamp.h"
#include "IdMap.h"
#include "Memory.h"
#include "MpdClient.h"
#include "Replies.h"

namespace qvmpd {

inline constexpr std::string_view kLibraryName = "Library";
inline constexpr std::string_view kResultsName = "Quaverly Search Results";

struct Environment {
  std::string tempDir;  // QUAVERLY_TEMP: where the album art goes
  std::string dataDir;  // QUAVERLY_DATA/mpd: the id maps and the memory file

  static Environment fromProcess();
};

class Session {
 public:
  explicit Session(Environment env);

  const Environment& env() const { return env_; }
  MpdClient& mpd() { return mpd_; }
  Memory& memory() { return memory_; }

  std::string trackId(const Song& song) { return tracks_.idFor(song.uri); }
  std::optional<std::string> trackUri(const std::string& id) const { return tracks_.nameOf(id); }

  std::string libraryId() { return playlistId(kLibrary); }
  std::string playlistId(const std::string& storedName) { return playlists_.idFor(storedName); }
  // The stored playlist an id stands for; kLibrary for the whole library.
  std::optional<std::string> playlistName(const std::string& id) const { return playlists_.nameOf(id); }
  // The name a playlist shows with.
  static std::string shownName(const std::string& storedName);

  // Notes that the queue now holds this playlist.
  void queueHolds(const std::string& playlistId);
  // The playlist the queue holds, when nobody changed it since it was filled.
  std::optional<PlaylistRef> queuePlaylist(const Status& status);

  // Starts a call: takes up what another process wrote to the ids and the memory since
  // the last call, and starts the call's time with MPD.
  void refresh();
  // Writes the ids and the memory when they changed.
  void save();

  // No stored playlist can have this name (MPD's names hold no slash at the start).
  static inline const std::string kLibrary = "/";

 private:
  Environment env_;
  MpdClient mpd_;
  qvplayer::IdMap tracks_;
  qvplayer::IdMap playlists_;
  Memory memory_;
  Memory saved_;
  qvplayer::FileStamp memoryStamp_;
};

}  // namespace qvmpd
