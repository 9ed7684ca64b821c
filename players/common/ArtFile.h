#pragma once
// The playing track's picture in Quaverly's temporary folder, where its pages find it.
#include <string>
#include <string_view>

namespace qvplayer {

// Writes the picture as "wbfittemp.jpg" or "wbfittemp.png" (after its first bytes) into
// folder and returns that name; returns nothing, and leaves no old picture behind, when
// the picture is empty or of another kind (pages show JPEG and PNG only).
std::string placeArt(const std::string& folder, std::string_view picture);

}  // namespace qvplayer
