// The built-in player's library: any bytes as a library export are read into a cache or
// refused with a message, and any bytes as a cache file are refused or read whole,
// every record and text of it, without a read outside the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Files.h"
#include "Library.h"

namespace {

const std::string& folder() {
  static const std::string path = [] {
    char name[] = "/tmp/qv-fuzz-library-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    return std::string(name);
  }();
  return path;
}

// Touches every record the player's calls may read.
size_t readAll(const qvsim::Library& lib) {
  size_t sum = 0;
  for (uint32_t i = 0; i < lib.trackCount(); ++i) {
    const qvsim::cache::Track& t = lib.track(i);
    for (uint32_t ref : t.text) sum += lib.text(ref).size();
    for (uint32_t ref : t.folded) sum += lib.text(ref).size();
    if (lib.findTrack(t.id)) ++sum;
  }
  for (uint32_t p = 0; p < lib.playlistCount(); ++p) {
    const qvsim::cache::Playlist& pl = lib.playlist(p);
    sum += lib.text(pl.name).size();
    if (lib.findPlaylist(pl.id)) ++sum;
    for (uint32_t position = 0; position < pl.itemCount; ++position) {
      try {
        sum += lib.itemTrack(pl, position);
      } catch (const qvsim::LibraryError&) {
      }
    }
  }
  return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string exportPath = folder() + "/library.xml";
  const std::string cachePath = folder() + "/player-library.cache";
  if (data[0] & 1) {
    // The first byte chooses: an export to read, ...
    unlink(cachePath.c_str());
    if (!qvplayer::writeFileAtomically(exportPath, bytes)) std::abort();
    try {
      readAll(qvsim::Library::open(exportPath, folder()));
    } catch (const qvsim::LibraryError&) {
    }
  } else {
    // ... or a cache file to map.
    if (!qvplayer::writeFileAtomically(cachePath, bytes)) std::abort();
    if (const auto lib = qvsim::Library::map(cachePath)) readAll(*lib);
  }
  return 0;
}
