#pragma once
// The playing song's picture in the temporary folder, as Quaverly serves it.
#include <string>

#include "Session.h"

namespace qvmpd {

// Writes the song's picture as "wbfittemp.jpg" or "wbfittemp.png" (after its first
// bytes) and returns that name; returns nothing, and leaves no old picture behind, when
// the song has none. A song's picture is fetched once while it stays the current one.
std::string artFor(Session& session, const Song& song);

}  // namespace qvmpd
