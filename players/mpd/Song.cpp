/*
 * Derives the strings a song shows with from its tags: a name that falls back to the file name, a
 * four-digit year, and a track or disc number without leading zeros.
 */
#include "Song.h"

#include <algorithm>
#include <cctype>

namespace qvmpd {

std::string displayName(const Song& song) {
  if (!song.title.empty()) return song.title;
  const size_t slash = song.uri.rfind('/');
  return slash == std::string::npos ? song.uri : song.uri.substr(slash + 1);
}

std::string yearOf(const Song& song) {
  if (song.date.size() < 4) return {};
  const std::string year = song.date.substr(0, 4);
  // Going through unsigned char keeps isdigit defined for bytes above 127.
  const bool digits = std::all_of(year.begin(), year.end(), [](unsigned char c) { return std::isdigit(c); });
  return digits ? year : std::string();
}

std::string leadingNumber(const std::string& tag) {
  const auto end = std::find_if(tag.begin(), tag.end(), [](unsigned char c) { return !std::isdigit(c); });
  const std::string digits(tag.begin(), end);
  // "03/12" keeps "03", which becomes "3"; "000" and "A1" both give empty.
  const size_t first = digits.find_first_not_of('0');
  return first == std::string::npos ? std::string() : digits.substr(first);
}

}  // namespace qvmpd
