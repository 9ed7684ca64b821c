/*
 * Caches each track's picture as a file named by a hash of its id, with one of three extensions:
 * two picture kinds or a marker for no picture. kept looks for any of the three and judges
 * freshness by the file's modification time. keep replaces whatever was there for the track, then
 * trims the folder to its newest files.
 */
#include "TrackArt.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "Files.h"

namespace qvplayer {

namespace {

constexpr const char* kKinds[] = {".jpg", ".png", ".none"};

// FNV-1a: a file name of fixed form for any id, slashes and all.
std::string digest(std::string_view text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) hash = (hash ^ c) * 0x100000001b3ull;
  static const char hex[] = "0123456789abcdef";
  std::string out(16, '0');
  // The 64-bit hash is written as 16 lower-case hex digits, most significant first, filled from
  // the right.
  for (int i = 15; i >= 0; --i, hash >>= 4) out[size_t(i)] = hex[hash & 15];
  return out;
}

std::string kindOf(std::string_view picture) {
  // The kind is told by the picture's first bytes, the JPEG and PNG signatures.
  if (picture.starts_with("\xFF\xD8\xFF")) return ".jpg";
  if (picture.starts_with("\x89PNG\r\n\x1A\n")) return ".png";
  return ".none";
}

}  // namespace

TrackArt::TrackArt(std::string tempDir) : folder_(tempDir.empty() ? std::string() : tempDir + "/art") {}

std::string TrackArt::base(std::string_view trackId) const { return folder_ + "/" + digest(trackId); }

std::optional<std::string> TrackArt::kept(std::string_view trackId) const {
  // With no folder the answer is empty text, meaning no picture, rather than nothing, which would
  // mean look again.
  if (folder_.empty()) return std::string();
  for (const char* kind : kKinds) {
    const std::string path = base(trackId) + kind;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;
    // A file that is too old means looking again, even when it is the ".none" marker.
    if (std::time(nullptr) - st.st_mtime > kTrackArtMaxAgeSeconds) return std::nullopt;
    return std::string_view(kind) == ".none" ? std::string() : path;
  }
  return std::nullopt;
}

std::string TrackArt::keep(std::string_view trackId, std::string_view picture) {
  if (folder_.empty() || !makeFolders(folder_)) return {};
  const std::string kind = kindOf(picture);
  for (const char* other : kKinds)
    if (kind != other) ::unlink((base(trackId) + other).c_str());
  const std::string path = base(trackId) + kind;
  // No picture is stored as an empty ".none" file, so the lack of one is remembered too.
  if (!writeFileAtomically(path, kind == ".none" ? std::string_view() : picture)) return {};
  trim();
  return kind == ".none" ? std::string() : path;
}

void TrackArt::trim() const {
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return;
  std::vector<std::pair<time_t, std::string>> files;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string path = folder_ + "/" + entry->d_name;
    struct stat st {};
    if (entry->d_name[0] != '.' && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
      files.emplace_back(st.st_mtime, path);
  }
  ::closedir(dir);
  if (files.size() <= size_t(kMaxTrackArtFiles)) return;
  std::sort(files.begin(), files.end());
  // Files sort by modification time, oldest first; with 305 files, the first five are removed.
  for (size_t i = 0; i + size_t(kMaxTrackArtFiles) < files.size(); ++i) ::unlink(files[i].second.c_str());
}

}  // namespace qvplayer
