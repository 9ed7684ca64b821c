/*
 * Fetches the current song's picture from MPD only when the song has changed or the file placed
 * for it is gone, keeping the song's URI and the file name in the session's memory between calls.
 */
#include "AlbumArt.h"

#include <unistd.h>

#include "ArtFile.h"

namespace qvmpd {

std::string artFor(Session& session, const Song& song) {
  const std::string& folder = session.env().tempDir;
  if (folder.empty()) return {};
  Memory& m = session.memory();
  const bool placed = m.artFile.empty() || ::access((folder + "/" + m.artFile).c_str(), R_OK) == 0;
  if (m.artUri == song.uri && placed) return m.artFile;
  m.artFile = qvplayer::placeArt(folder, session.mpd().albumArt(song.uri));
  m.artUri = song.uri;
  return m.artFile;
}

}  // namespace qvmpd
