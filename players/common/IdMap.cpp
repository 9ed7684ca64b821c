/*
 * Keeps two maps, name to id and id to name, loaded from the file and extended by idFor. save
 * writes them back and records the file's stamp, so refresh reloads only after another writer has
 * changed the file.
 */
#include "IdMap.h"

#include <charconv>
#include <string_view>

#include "Files.h"
#include "Lines.h"

namespace qvplayer {

IdMap::IdMap(std::string path) : path_(std::move(path)) { load(); }

void IdMap::refresh() {
  // A reload drops any ids given since the last save.
  if (FileStamp::of(path_) == stamp_) return;
  ids_.clear();
  names_.clear();
  last_ = 0;
  dirty_ = false;
  load();
}

void IdMap::load() {
  stamp_ = FileStamp::of(path_);
  const std::optional<std::string> text = readWholeFile(path_);
  if (!text) return;
  forEachLine(*text, [this](std::string_view line) {
    const size_t tab = line.find('\t');
    uint64_t id = 0;
    const auto [stop, ec] = std::from_chars(line.data(), line.data() + std::min(tab, line.size()), id);
    // Lines without a tab, with a non-number before the tab, or with id 0 are skipped; when a name
    // appears on several lines, idFor uses its last one.
    if (tab == std::string_view::npos || ec != std::errc() || stop != line.data() + tab || id == 0) return;
    const std::string name(line.substr(tab + 1));
    ids_[name] = id;
    names_[id] = name;
    last_ = std::max(last_, id);
  });
}

std::string IdMap::idFor(const std::string& name) {
  // A known name keeps its id; a new name gets one more than the highest id loaded or given, so
  // ids start at 1.
  auto [it, added] = ids_.try_emplace(name, last_ + 1);
  if (added) {
    names_[++last_] = name;
    dirty_ = true;
  }
  return std::to_string(it->second);
}

std::optional<std::string> IdMap::nameOf(const std::string& id) const {
  uint64_t number = 0;
  const auto [stop, ec] = std::from_chars(id.data(), id.data() + id.size(), number);
  if (ec != std::errc() || stop != id.data() + id.size()) return std::nullopt;
  const auto it = names_.find(number);
  if (it == names_.end()) return std::nullopt;
  return it->second;
}

bool IdMap::save() {
  if (!dirty_) return true;
  std::string text;
  for (const auto& [id, name] : names_) text += std::to_string(id) + "\t" + name + "\n";
  if (!writeFileAtomically(path_, text)) return false;
  stamp_ = FileStamp::of(path_);
  dirty_ = false;
  return true;
}

}  // namespace qvplayer
