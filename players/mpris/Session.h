#pragma once
// Everything one call works with: the desktop player on the bus, the player's folders,
// the stable playlist ids and the memory, read before a call and written after it.
#include <string>

#include "FileStamp.h"
#include "IdMap.h"
#include "Memory.h"
#include "MprisBus.h"

namespace qvmpris {

struct Environment {
  std::string dataDir;  // QUAVERLY_DATA
  std::string tempDir;  // QUAVERLY_TEMP: empty means no art
  QString wanted;       // QUAVERLY_MPRIS_PLAYER
  std::string library;  // QUAVERLY_LIBRARY

  static Environment fromProcess();
};

// Calls on the bus wait this long at most: a call of Quaverly makes a few of them in a
// row and must end well inside its own 10 seconds.
inline constexpr int kCallTimeoutMs = 2000;

class Session {
 public:
  explicit Session(Environment env);

  // Reads the files another process may have written since, and finds the player; false
  // when no desktop player runs. Forced, the player is looked for on the bus even when
  // one was chosen a moment ago.
  // Unforced, it starts a call of Quaverly, whose bus calls share its time.
  bool refresh(bool force = false);
  void save();

  MprisBus& bus() { return bus_; }
  Memory& memory() { return memory_; }
  qvplayer::IdMap& playlists() { return playlists_; }
  const Environment& env() const { return env_; }

 private:
  std::string memoryPath() const { return env_.dataDir + "/mpris-memory"; }

  Environment env_;
  MprisBus bus_;
  qvplayer::IdMap playlists_;
  Memory memory_;
  Memory saved_;
  qvplayer::FileStamp memoryStamp_;
};

}  // namespace qvmpris
