#pragma once
// Any track's picture, for lists of albums and the play queue (the word "art"): written
// into the folder "art" of Quaverly's temporary folder, one file a track, and kept a
// while, so that a list of albums costs the player one fetch a picture.
#include <optional>
#include <string>
#include <string_view>

namespace qvplayer {

// A picture or the lack of one is trusted this long before the player asks again.
inline constexpr long long kTrackArtMaxAgeSeconds = 3600;
// The folder keeps at most this many files; the oldest go first.
inline constexpr int kMaxTrackArtFiles = 300;

class TrackArt {
 public:
  // tempDir: QUAVERLY_TEMP; empty when there is no private folder, and then no art.
  explicit TrackArt(std::string tempDir);

  // What is known of the track's picture: its file's path, or empty text when it has
  // none; nothing when the player must look (again).
  std::optional<std::string> kept(std::string_view trackId) const;
  // Keeps the picture (JPEG or PNG; anything else counts as none) and returns its path,
  // or empty text when there is none or it cannot be written.
  std::string keep(std::string_view trackId, std::string_view picture);

 private:
  std::string base(std::string_view trackId) const;
  void trim() const;

  std::string folder_;
};

}  // namespace qvplayer
