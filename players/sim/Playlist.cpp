/*
 * Serves a playable list of tracks from one of three sources, chosen by which members are set. A
 * null library means the built-in audio CD table, libraryPlaylist_ means the items of a library
 * playlist, and otherwise trackIndices_ is used. track, find and libraryTracks each branch the
 * same way. A Playlist keeps pointers to the Library and into it, so the library must outlive it.
 */
#include "Playlist.h"

#include <charconv>
#include <iterator>

namespace qvsim {

namespace {

struct CdTrack {
  std::string_view name;
  uint32_t totalMs;
};

// The disc in the simulated drive: one invented album.
constexpr std::string_view kCdArtist = "The Lamplight Ensemble";
constexpr std::string_view kCdAlbum = "Songs from the Attic";
constexpr std::string_view kCdGenre = "Folk";
constexpr uint32_t kCdYear = 1998;
// Lengths are in milliseconds: 201000 is 3:21.
constexpr CdTrack kCdTracks[] = {
    {"Dust on the Rafters", 201000}, {"A Lantern for Maud", 244000},
    {"Paper Boats", 187000},         {"The Long Stair", 312000},
    {"Whistling Kettle Waltz", 159000}, {"Goodnight, Small Window", 276000},
};

}  // namespace

// The id is the track's numeric library id in decimal, and the text fields are views of what
// lib.text returns.
TrackView libraryTrack(const Library& lib, uint32_t trackIndex) {
  const cache::Track& t = lib.track(trackIndex);
  return {std::to_string(t.id), lib.text(t.text[cache::Artist]), lib.text(t.text[cache::Name]),
          lib.text(t.text[cache::Album]), lib.text(t.text[cache::Genre]), t.year, t.totalMs};
}

Playlist Playlist::fromLibrary(const Library& lib, uint32_t playlistIndex) {
  const cache::Playlist& pl = lib.playlist(playlistIndex);
  Playlist p(&lib, std::to_string(pl.id), std::string(lib.text(pl.name)), pl.itemCount);
  p.libraryPlaylist_ = &pl;
  return p;
}

Playlist Playlist::ofTracks(const Library& lib, std::string id, std::string name, std::vector<uint32_t> trackIndices) {
  Playlist p(&lib, std::move(id), std::move(name), static_cast<uint32_t>(trackIndices.size()));
  p.trackIndices_ = std::move(trackIndices);
  return p;
}

Playlist Playlist::audioCd() {
  return Playlist(nullptr, std::string(kAudioCdId), "Audio CD", static_cast<uint32_t>(std::size(kCdTracks)));
}

TrackView Playlist::track(uint32_t position) const {
  if (!lib_) {
    // There is no bounds check, so position must be below size(). CD ids count from one, so
    // position 2 gets the id audiocd-3.
    const CdTrack& t = kCdTracks[position];
    return {std::string(kAudioCdId) + "-" + std::to_string(position + 1), kCdArtist, t.name, kCdAlbum,
            kCdGenre, kCdYear, t.totalMs};
  }
  if (libraryPlaylist_) return libraryTrack(*lib_, lib_->itemTrack(*libraryPlaylist_, position));
  return libraryTrack(*lib_, trackIndices_[position]);
}

std::optional<uint32_t> Playlist::find(std::string_view trackId, uint32_t from) const {
  if (!lib_) {
    for (uint32_t i = from; i < size_; ++i)
      if (track(i).id == trackId) return i;
    return std::nullopt;
  }
  // Library track ids must be whole decimal numbers, so "12x", or an id the library lacks, finds
  // nothing. Matching on library indices avoids building a TrackView for each position.
  uint32_t id = 0;
  const auto [end, ec] = std::from_chars(trackId.data(), trackId.data() + trackId.size(), id);
  if (ec != std::errc() || end != trackId.data() + trackId.size()) return std::nullopt;
  const auto wanted = lib_->findTrack(id);
  if (!wanted) return std::nullopt;
  for (uint32_t i = from; i < size_; ++i) {
    const uint32_t index = libraryPlaylist_ ? lib_->itemTrack(*libraryPlaylist_, i) : trackIndices_[i];
    if (index == *wanted) return i;
  }
  return std::nullopt;
}

std::optional<std::vector<uint32_t>> Playlist::libraryTracks() const {
  if (!lib_) return std::nullopt;
  // A list of tracks returns a copy of its indices; a library playlist is read item by item.
  if (!libraryPlaylist_) return trackIndices_;
  std::vector<uint32_t> indices(size_);
  for (uint32_t i = 0; i < size_; ++i) indices[i] = lib_->itemTrack(*libraryPlaylist_, i);
  return indices;
}

}  // namespace qvsim
