#include "AlbumArt.h"

#include <unistd.h>

#include "Files.h"

namespace qvmpd {

namespace {

constexpr const char* kJpegName = "wbfittemp.jpg";
constexpr const char* kPngName = "wbfittemp.png";

// Pages show JPEG and PNG pictures only; other kinds count as none.
std::string nameFor(const Picture& picture) {
  if (picture.starts_with("\xFF\xD8\xFF")) return kJpegName;
  if (picture.starts_with("\x89PNG\r\n\x1A\n")) return kPngName;
  return {};
}

std::string placeArt(const std::string& folder, const Picture& picture) {
  const std::string name = nameFor(picture);
  for (const char* other : {kJpegName, kPngName})
    if (name != other) ::unlink((folder + "/" + other).c_str());
  if (name.empty() || !qvplayer::makeFolders(folder) || !qvplayer::writeFileAtomically(folder + "/" + name, picture))
    return {};
  return name;
}

}  // namespace

std::string artFor(Session& session, const Song& song) {
  const std::string& folder = session.env().tempDir;
  if (folder.empty()) return {};
  Memory& m = session.memory();
  const bool placed = m.artFile.empty() || ::access((folder + "/" + m.artFile).c_str(), R_OK) == 0;
  if (m.artUri == song.uri && placed) return m.artFile;
  m.artFile = placeArt(folder, session.mpd().albumArt(song.uri));
  m.artUri = song.uri;
  return m.artFile;
}

}  // namespace qvmpd
