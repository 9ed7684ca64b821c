#pragma once
// Numeric ids for names that a player keeps stable (song URIs, playlist names), since the
// player's own ids change across restarts. A name keeps its id for good; a new name
// gets the next number. The map lives in a file of "id<TAB>name" lines, written
// atomically; the names kept (MPD's URIs and playlist names, D-Bus object paths) carry
// no line end.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "FileStamp.h"

namespace qvplayer {

class IdMap {
 public:
  // Reads the map from path; a missing file is an empty map.
  explicit IdMap(std::string path);

  // The name's id, given now when the name is new.
  std::string idFor(const std::string& name);
  std::optional<std::string> nameOf(const std::string& id) const;

  // Writes the file when ids were given since the last save; false when that fails.
  bool save();
  // Whether ids were given since the last save.
  bool changed() const { return dirty_; }
  // Reads the file again when another process has written it since.
  void refresh();

 private:
  void load();

  std::string path_;
  std::map<std::string, uint64_t> ids_;
  std::map<uint64_t, std::string> names_;
  uint64_t last_ = 0;
  bool dirty_ = false;
  FileStamp stamp_;
};

}  // namespace qvplayer
