/*
 * Reads and writes the small key=value memory file. Unknown keys are ignored, and a missing file
 * yields the defaults.
 */
#include "Memory.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "Files.h"
#include "Lines.h"

namespace qvmpris {

Memory readMemory(const std::string& path) {
  Memory m;
  const std::optional<std::string> text = qvplayer::readWholeFile(path);
  // Without a file, levelBeforeMute stays -1, which means not muted.
  if (!text) return m;
  qvplayer::forEachSetting(*text, [&m](std::string_view key, const std::string& value) {
    // atoi turns a value that is not a number into 0.
    if (key == "levelBeforeMutePercent") m.levelBeforeMute = std::atoi(value.c_str());
    else if (key == "artUrl") m.artUrl = value;
    else if (key == "artFile") m.artFile = value;
  });
  return m;
}

bool writeMemory(const std::string& path, const Memory& m) {
  // All three keys are written every time, so a read after a write restores the whole struct.
  return qvplayer::writeFileAtomically(path, "levelBeforeMutePercent=" + std::to_string(m.levelBeforeMute) +
                                                 "\nartUrl=" + m.artUrl + "\nartFile=" + m.artFile + "\n");
}

}  // namespace qvmpris
