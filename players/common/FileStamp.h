#pragma once
// What tells a file read earlier from its later versions: a served player checks its
// files against this before each call, since a script run on its own may have written
// them meanwhile.
#include <sys/stat.h>

#include <string>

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

}  // namespace qvplayer
