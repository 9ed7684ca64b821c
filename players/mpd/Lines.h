#pragma once
// Reading the player's small text files line by line.
#include <string_view>

namespace qvmpd {

// Calls take(line) for each line of text, without its line end.
template <class F>
void forEachLine(std::string_view text, F&& take) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    take(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

}  // namespace qvmpd
