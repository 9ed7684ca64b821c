#pragma once
// What tells a file read earlier from its later versions: a served player checks its
// files against this before each call, since a script run on its own may have written
// them meanwhile.
#include <sys/stat.h>

#include <string>

#include "PlayerBackend.h"

namespace qvplayer {

struct FileStamp {
  ino_t inode = 0;
  off_t size = -1;
  long long modifiedNs = -1;

  bool operator==(const FileStamp&) const = default;

  // The file's stamp now; the default stamp when it is missing.
  static FileStamp of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
  }
};

// The changes of a player whose library and playlists are one file: both changed unless
// the file still has the stamp the mark was made of (a missing file has a mark too).
inline Changes libraryFileChanges(const std::string& path, const std::string& mark) {
  const FileStamp now = FileStamp::of(path);
  const std::string current = std::to_string(now.inode) + "-" + std::to_string(now.size) + "-" + std::to_string(now.modifiedNs);
  const bool changed = current != mark;
  return {current, changed, changed};
}

}  // namespace qvplayer
