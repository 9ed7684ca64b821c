#pragma once
// One song of MPD's database as the player needs it: the URI is MPD's stable name.
#include <string>

namespace qvmpd {

struct Song {
  std::string uri;
  std::string artist;
  std::string title;
  std::string album;
  std::string genre;
  std::string date;
  unsigned durationMs = 0;
  std::string albumArtist;
  std::string trackNumber;  // as tagged: "3", "3/12"
  std::string discNumber;
};

// The title, or the file name when the song has none, so every song shows with a name.
std::string displayName(const Song& song);

// The first four characters of the date tag when they are digits, else empty.
std::string yearOf(const Song& song);

// The number a track or disc tag starts with ("3" of "3/12"), else empty.
std::string leadingNumber(const std::string& tag);

}  // namespace qvmpd
