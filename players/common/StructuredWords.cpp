/*
 * Answers the structured command words by table lookup: kWords pairs each word with a handler that
 * parses its text arguments, calls one PlayerBackend method and writes the result as records.
 * Every queue-changing word answers with the queue header, so the caller sees the new length and
 * current position. Unusable arguments give a message reply and no backend call. structuredWord
 * turns NotOffered into an empty reply and Refused into a message, and lets other exceptions
 * through.
 */
#include "StructuredWords.h"

#include <algorithm>
#include <charconv>

#include "CallWords.h"
#include "Records.h"

namespace qvplayer {

namespace {

using Args = std::vector<std::string_view>;

// A position or a count: decimal digits only.
std::optional<unsigned> number(std::string_view text) {
  unsigned value = 0;
  // from_chars on an unsigned accepts no sign or leading space and reports overflow, so "-1",
  // "+3", " 4" and a value past the unsigned range all give nothing.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Seconds as decimal digits with an optional fraction ("83", "83.5"), in milliseconds.
std::optional<unsigned> secondsAsMs(std::string_view text) {
  constexpr unsigned kLongestMs = 100u * 24 * 3600 * 1000;  // beyond any track
  const size_t dot = text.find('.');
  // With no dot, substr(0, npos) is the whole text; ".5" has an empty whole part and is refused.
  const auto whole = number(text.substr(0, dot));
  if (!whole || *whole > kLongestMs / 1000) return std::nullopt;
  unsigned ms = *whole * 1000;
  if (dot == std::string_view::npos) return ms;
  const std::string_view fraction = text.substr(dot + 1);
  // "83." is refused for its empty fraction.
  if (fraction.empty() || !number(fraction)) return std::nullopt;
  unsigned scale = 100;
  // Only the first three fraction digits count: "83.5" gives 83000 + 5*100 = 83500, and "83.1259"
  // gives 83000 + 100 + 20 + 5 = 83125.
  for (size_t i = 0; i < fraction.size() && scale > 0; ++i, scale /= 10) ms += unsigned(fraction[i] - '0') * scale;
  return ms;
}

std::string optionalNumber(const std::optional<unsigned>& value) {
  return value ? std::to_string(*value) : std::string();
}

void appendHeader(std::string& out, const QueueHeader& h) {
  // The current position is an empty field when nothing is current.
  appendRecord(out, "queue", {h.version, std::to_string(h.length), optionalNumber(h.current)});
}

std::string headerReply(const QueueHeader& h) {
  std::string out;
  appendHeader(out, h);
  return out;
}

std::string queueReply(const QueuePage& page) {
  std::string out;
  appendHeader(out, page.header);
  // Entries are numbered from the page's start, so a page asked for at 50 numbers its tracks 50,
  // 51 and on.
  unsigned position = page.start;
  for (const QueueEntry& e : page.entries)
    appendRecord(out, "track", {std::to_string(position++), e.trackId, e.title, e.artist, e.album,
                                optionalNumber(e.durationMs)});
  return out;
}

std::string readQueue(PlayerBackend& p, const Args& args) {
  const auto start = number(arg(args, 1)), count = number(arg(args, 2));
  if (!start || !count) return messageReply("queue takes a start position and a count.");
  // A count above kMaxQueuePage is cut to it: "queue 0 5000" asks the backend for 1000 entries.
  return queueReply(p.queue(*start, std::min(*count, kMaxQueuePage)));
}

std::string addEntries(PlayerBackend& p, const Args& args) {
  const std::string where = lower(arg(args, 1));
  // The place word is matched in any case, and at least one track id must follow it: args holds
  // the command word, the place, then the ids.
  if ((where != "next" && where != "end") || args.size() < 3)
    return messageReply("queueadd takes next or end and track ids.");
  const std::vector<std::string> ids(args.begin() + 2, args.end());
  return headerReply(p.queueAdd(where == "next" ? Insert::Next : Insert::End, ids));
}

std::string moveEntry(PlayerBackend& p, const Args& args) {
  const auto from = number(arg(args, 1)), to = number(arg(args, 2));
  if (!from || !to) return messageReply("queuemove takes two positions.");
  return headerReply(p.queueMove(*from, *to));
}

// Deleted from the last position to the first, so that each position still means the
// entry it meant when the call was made.
std::string deleteEntries(PlayerBackend& p, const Args& args) {
  std::vector<unsigned> positions;
  for (size_t i = 1; i < args.size(); ++i) {
    const auto position = number(args[i]);
    if (!position) return messageReply("queuedelete takes positions.");
    positions.push_back(*position);
  }
  if (positions.empty()) return messageReply("queuedelete takes positions.");
  // For example, "queuedelete 2 5 2" becomes 5, 2; sorting first lets unique, which drops only
  // adjacent repeats, remove every duplicate.
  std::sort(positions.begin(), positions.end(), std::greater<>());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  return headerReply(p.queueDelete(positions));
}

std::string clearQueue(PlayerBackend& p, const Args&) { return headerReply(p.queueClear()); }

std::string playAt(PlayerBackend& p, const Args& args) {
  const auto position = number(arg(args, 1));
  if (!position) return messageReply("playqueue takes a position.");
  return headerReply(p.playQueue(*position));
}

std::string playTrack(PlayerBackend& p, const Args& args) {
  if (arg(args, 1).empty()) return messageReply("playtrack takes a track id.");
  return headerReply(p.playTrack(std::string(arg(args, 1))));
}

std::string seek(PlayerBackend& p, const Args& args) {
  const auto ms = secondsAsMs(arg(args, 1));
  if (!ms) return messageReply("seek takes a number of seconds.");
  p.seek(*ms);
  std::string out;
  // A seek answers with a bare "ok" record; nothing the backend knows after it is reported.
  appendRecord(out, "ok");
  return out;
}

std::string art(PlayerBackend& p, const Args& args) {
  std::string out;
  appendRecord(out, "art", {p.art(std::string(arg(args, 1)))});
  return out;
}

std::string changes(PlayerBackend& p, const Args& args) {
  const Changes c = p.changes(std::string(arg(args, 1)));
  std::string out;
  // The mark comes back with two flags written "true" or "false", for library and playlist
  // changes.
  appendRecord(out, "changes", {c.mark, c.library ? "true" : "false", c.playlists ? "true" : "false"});
  return out;
}

std::string capabilities(PlayerBackend& p, const Args&) {
  std::string out;
  appendRecord(out, "capabilities", p.capabilities());
  return out;
}

using Word = std::string (*)(PlayerBackend&, const Args&);

// This order is the order allStructuredWords lists the words in.
constexpr std::pair<std::string_view, Word> kWords[] = {
    {"queue", readQueue},    {"queueadd", addEntries},          {"queuemove", moveEntry},
    {"queuedelete", deleteEntries}, {"queueclear", clearQueue},    {"playqueue", playAt},
    {"playtrack", playTrack}, {"seek", seek},             {"art", art},
    {"changes", changes},     {"capabilities", capabilities},
};

}  // namespace

std::vector<std::string> allStructuredWords() {
  std::vector<std::string> words;
  for (const auto& [word, answer] : kWords)
    if (answer != capabilities) words.emplace_back(word);
  return words;
}

bool isStructuredWord(std::string_view word) {
  return std::any_of(std::begin(kWords), std::end(kWords), [&](const auto& w) { return w.first == word; });
}

std::optional<std::string> structuredWord(PlayerBackend& p, const std::string& word, const Args& args) {
  // Words are matched exactly, so the caller must lower-case them first.
  const auto* found = std::find_if(std::begin(kWords), std::end(kWords), [&](const auto& w) { return w.first == word; });
  if (found == std::end(kWords)) return std::nullopt;
  try {
    return found->second(p, args);
  } catch (const NotOffered&) {
    // A word the backend does not offer answers with empty text rather than a message.
    return std::string();
  } catch (const Refused& refused) {
    return messageReply(refused.what());
  }
}

}  // namespace qvplayer
