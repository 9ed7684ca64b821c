#pragma once
// Finds library tracks by a term typed into the search form.
#include <cstdint>
#include <string_view>
#include <vector>

#include "Library.h"
#include "PlayerBackend.h"

namespace qvsim {

// Library track indices, in library order, whose field contains the term, ignoring
// letter case and accents; an empty term finds nothing.
std::vector<uint32_t> searchLibrary(const Library& lib, std::string_view term, qvplayer::SearchField field);

}  // namespace qvsim
