/*
 * Finds the library tracks whose folded text in one field contains the folded search term, and
 * returns them in library order.
 */
#include "Search.h"

#include <string>

#include "Text.h"

namespace qvsim {

namespace {

cache::Field fieldOf(qvplayer::SearchField field) {
  switch (field) {
    case qvplayer::SearchField::Artist: return cache::Artist;
    case qvplayer::SearchField::Album: return cache::Album;
    case qvplayer::SearchField::Genre: return cache::Genre;
    // Title, and any value not listed above, searches the track name.
    case qvplayer::SearchField::Title: break;
  }
  return cache::Name;
}

}  // namespace

std::vector<uint32_t> searchLibrary(const Library& lib, std::string_view term, qvplayer::SearchField field) {
  const std::string needle = qvplayer::foldForSearch(term);
  std::vector<uint32_t> found;
  // A term that folds to nothing matches no tracks rather than every track.
  if (needle.empty()) return found;
  const cache::Field f = fieldOf(field);
  for (uint32_t i = 0; i < lib.trackCount(); ++i)
    if (lib.text(lib.track(i).folded[f]).find(needle) != std::string_view::npos) found.push_back(i);
  return found;
}

}  // namespace qvsim
