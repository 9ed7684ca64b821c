/*
 * Names the picture by its leading bytes, removes any picture under the other fixed name, then
 * writes this one atomically into the folder and returns the name, or nothing on any failure.
 */
#include "ArtFile.h"

#include <unistd.h>

#include "Files.h"

namespace qvplayer {

namespace {

constexpr const char* kJpegName = "wbfittemp.jpg";
constexpr const char* kPngName = "wbfittemp.png";

std::string nameFor(std::string_view picture) {
  if (picture.starts_with("\xFF\xD8\xFF")) return kJpegName;
  if (picture.starts_with("\x89PNG\r\n\x1A\n")) return kPngName;
  return {};
}

}  // namespace

std::string placeArt(const std::string& folder, std::string_view picture) {
  const std::string name = nameFor(picture);
  // When the kind is unknown the name is empty, so both files are removed.
  for (const char* other : {kJpegName, kPngName})
    if (name != other) ::unlink((folder + "/" + other).c_str());
  if (name.empty() || !makeFolders(folder) || !writeFileAtomically(folder + "/" + name, picture)) return {};
  return name;
}

}  // namespace qvplayer
