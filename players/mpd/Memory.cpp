/*
 * Loads and stores Memory as key=value lines: readMemory starts from the struct's defaults and
 * overwrites only the keys it recognizes, and writeMemory writes all five keys in one atomic
 * replace.
 */
#include "Memory.h"

#include <cstdlib>
#include <optional>
#include <string_view>

#include "Files.h"
#include "Lines.h"

namespace qvmpd {

Memory readMemory(const std::string& path) {
  Memory m;
  const std::optional<std::string> text = qvplayer::readWholeFile(path);
  // When the file cannot be read, the defaults stand: levelBeforeMute -1, queueVersion 0 and empty
  // strings.
  if (!text) return m;
  qvplayer::forEachSetting(*text, [&m](std::string_view key, const std::string& value) {
    // atoi and strtoul give 0 for text that is not a number. Keys not named here are ignored.
    if (key == "levelBeforeMute") m.levelBeforeMute = std::atoi(value.c_str());
    else if (key == "queuePlaylistId") m.queuePlaylistId = value;
    else if (key == "queueVersion") m.queueVersion = unsigned(std::strtoul(value.c_str(), nullptr, 10));
    else if (key == "artUri") m.artUri = value;
    else if (key == "artFile") m.artFile = value;
  });
  return m;
}

bool writeMemory(const std::string& path, const Memory& m) {
  return qvplayer::writeFileAtomically(path, "levelBeforeMute=" + std::to_string(m.levelBeforeMute) +
                                              "\nqueuePlaylistId=" + m.queuePlaylistId +
                                              "\nqueueVersion=" + std::to_string(m.queueVersion) +
                                              "\nartUri=" + m.artUri + "\nartFile=" + m.artFile + "\n");
}

}  // namespace qvmpd
