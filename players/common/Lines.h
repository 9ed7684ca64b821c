#pragma once
// Reading the player's small text files line by line.
#include <string>
#include <string_view>

namespace qvplayer {

// Calls take(line) for each line of text, without its line end.
template <class F>
void forEachLine(std::string_view text, F&& take) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    take(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

// Calls take(key, value) for each "key=value" line of text; other lines are skipped.
template <class F>
void forEachSetting(std::string_view text, F&& take) {
  forEachLine(text, [&take](std::string_view line) {
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos) take(line.substr(0, eq), std::string(line.substr(eq + 1)));
  });
}

}  // namespace qvplayer
