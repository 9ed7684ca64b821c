#pragma once
// What every player does with the words of a call: the name it was started by, its
// arguments, and the messages for ids it does not know (the same texts from every player).
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "ReplyTexts.h"

namespace qvplayer {

// The program's own name, without its folder: the script it answers as.
inline std::string_view calledAs(const char* argv0) {
  const std::string_view path = argv0 ? argv0 : "";
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Argument i, or empty text when the call has fewer.
inline std::string_view arg(const std::vector<std::string_view>& args, size_t i) {
  return i < args.size() ? args[i] : std::string_view();
}

// Command words and fixed values compare without letter case.
inline std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

inline std::string noPlaylist(std::string_view id) {
  return "There is no playlist with the id " + withoutSeparator(id) + ".";
}
inline std::string noTrack(std::string_view id) { return "There is no track with the id " + withoutSeparator(id) + "."; }
inline std::string noPosition(unsigned position, unsigned length) {
  return "There is no position " + std::to_string(position) + " in a queue of " + std::to_string(length) + ".";
}

}  // namespace qvplayer
