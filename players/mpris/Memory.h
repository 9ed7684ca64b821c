#pragma once
// What the player remembers between calls that the desktop player does not keep: the
// level before a mute, and whose picture is on disk. A small file of "key=value" lines
// in the data folder, written atomically.
#include <string>

namespace qvmpris {

struct Memory {
  int levelBeforeMute = -1;     // the volume in percent before a mute; -1: not muted
  std::string artUrl;           // a digest of where the picture in the temporary folder came from
  std::string artFile;          // its file name there, empty when there was none

  bool operator==(const Memory&) const = default;
};

Memory readMemory(const std::string& path);
bool writeMemory(const std::string& path, const Memory& memory);

}  // namespace qvmpris
