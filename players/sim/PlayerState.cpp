/*
 * Turns a PlayerState into a line-based text form and reads it back. The text is a version line
 * followed by one key=value line per field, each ending in a newline; serializeState always writes
 * the current version with 15 keys. parseState takes that form or the first version's 13 keys. It
 * rejects text that is incomplete, has an unknown word value, or has a level off the volume scale.
 * It also turns the first version's muted flag into the current levelBeforeMute form.
 */
#include "PlayerState.h"

#include <charconv>
#include <map>

namespace qvsim {

namespace {

constexpr std::string_view kFirstLine = "qv-player-state 2";
constexpr std::string_view kFirstVersionLine = "qv-player-state 1";

const char* transportName(Transport t) {
  return t == Transport::Playing ? "playing" : t == Transport::Paused ? "paused" : "stopped";
}

const char* repeatName(Repeat r) {
  return r == Repeat::All ? "all" : r == Repeat::One ? "one" : "off";
}

// The whole text must be a number of type Int: from_chars takes no plus sign or leading blank, and
// takes a minus only for signed types. The end check rejects trailing text, so "12 " or an empty
// value fails.
template <typename Int>
bool parseInt(std::string_view text, Int& out) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

bool parseBool(std::string_view text, bool& out) {
  if (text != "0" && text != "1") return false;
  out = text == "1";
  return true;
}

}  // namespace

std::string serializeState(const PlayerState& s) {
  std::string out(kFirstLine);
  auto line = [&out](std::string_view key, const std::string& value) {
    out += '\n';
    out += key;
    out += '=';
    out += value;
  };
  line("transport", transportName(s.transport));
  line("playlist", s.playlistId);
  line("position", std::to_string(s.position));
  line("track", s.trackId);
  line("started", std::to_string(s.startedAtMs));
  line("elapsed", std::to_string(s.elapsedMs));
  line("shuffle", s.shuffle ? "1" : "0");
  line("seed", std::to_string(s.shuffleSeed));
  line("start", std::to_string(s.shuffleStart));
  line("repeat", repeatName(s.repeat));
  line("volume", std::to_string(s.volume));
  line("muted", s.levelBeforeMute >= 0 ? "1" : "0");  // for people and tools reading the file
  line("unmute", std::to_string(s.levelBeforeMute));
  line("art", s.artTrackId);
  line("queue", std::to_string(s.queueVersion));
  out += '\n';
  return out;
}

std::optional<PlayerState> parseState(std::string_view text) {
  // Both version lines have the same length, so parsing starts after either one at
  // kFirstLine.size() + 1.
  const bool first = text.starts_with(std::string(kFirstVersionLine) + '\n');
  if (!first && !text.starts_with(std::string(kFirstLine) + '\n')) return std::nullopt;
  std::map<std::string_view, std::string_view> values;
  size_t pos = kFirstLine.size() + 1;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) return std::nullopt;  // cut short
    const std::string_view line = text.substr(pos, end - pos);
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    // A repeated key overwrites the earlier one, so the text then has fewer distinct keys than the
    // count below wants.
    values[line.substr(0, eq)] = line.substr(eq + 1);
    pos = end + 1;
  }
  // The first version has 13 keys (no unmute, no queue) and the current one has 15. Every line,
  // the last included, must end in a newline, as serializeState writes it.
  if (values.size() != (first ? 13 : 15)) return std::nullopt;

  PlayerState s;
  bool muted = false;
  // A missing key reads as an empty value through operator[], and an empty value fails the
  // transport, repeat and number checks.
  const std::string_view transport = values["transport"], repeat = values["repeat"];
  if (transport == "playing") s.transport = Transport::Playing;
  else if (transport == "paused") s.transport = Transport::Paused;
  else if (transport != "stopped") return std::nullopt;
  if (repeat == "all") s.repeat = Repeat::All;
  else if (repeat == "one") s.repeat = Repeat::One;
  else if (repeat != "off") return std::nullopt;
  s.playlistId = values["playlist"];
  s.trackId = values["track"];
  s.artTrackId = values["art"];
  const bool numbersOk = parseInt(values["position"], s.position) &&
                         parseInt(values["started"], s.startedAtMs) &&
                         parseInt(values["elapsed"], s.elapsedMs) &&
                         parseBool(values["shuffle"], s.shuffle) &&
                         parseInt(values["seed"], s.shuffleSeed) &&
                         parseInt(values["start"], s.shuffleStart) &&
                         parseInt(values["volume"], s.volume) && parseBool(values["muted"], muted) &&
                         (first || (parseInt(values["unmute"], s.levelBeforeMute) &&
                                    parseInt(values["queue"], s.queueVersion)));
  // Levels go in steps of ten from 0 to 100: 70 passes, while 75 and 110 fail. A levelBeforeMute
  // of -1 means not muted and skips the check.
  const auto onScale = [](int level) { return level >= 0 && level <= 100 && level % 10 == 0; };
  if (!numbersOk || !onScale(s.volume) || (s.levelBeforeMute != -1 && !onScale(s.levelBeforeMute)))
    return std::nullopt;
  if (first && muted) {  // the first version kept the level while muted
    // For example, volume=70 with muted=1 becomes volume 0 and levelBeforeMute 70. In the current
    // version the muted line is only checked to be 0 or 1 and is otherwise unused.
    s.levelBeforeMute = s.volume;
    s.volume = 0;
  }
  return s;
}

}  // namespace qvsim
