#pragma once
// What the player remembers between calls that MPD itself does not keep: the level
// before a mute, which playlist it put into the queue, and whose picture is on disk.
// Kept in a small file of "key=value" lines, written atomically when it changes.
#include <string>

namespace qvmpd {

struct Memory {
  int levelBeforeMute = -1;   // -1: not muted
  std::string queuePlaylistId;  // the playlist the queue was filled from
  unsigned queueVersion = 0;    // the queue's version then; any change since makes it another queue
  std::string artUri;           // the song whose picture is in the temporary folder
  std::string artFile;          // its file name there, empty when the song has none

  bool operator==(const Memory&) const = default;
};

Memory readMemory(const std::string& path);
bool writeMemory(const std::string& path, const Memory& memory);

}  // namespace qvmpd
