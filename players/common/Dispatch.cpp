/*
 * Routes a call first by script name, then by its lowercased command word, either to the backend
 * or to local helpers that shape the volume, state, shuffle and repeat replies the same way for
 * every player. Volume words work through status(), setVolume() and the backend-held
 * levelBeforeMute(), which stores the level to restore, so the mute lasts between calls. Under
 * itunes, words outside the fixed set go to structuredWord before being called unknown, and an
 * Unreachable thrown below dispatch becomes the unreachable record.
 */
#include "Dispatch.h"

#include <algorithm>
#include <charconv>

#include "CallWords.h"
#include "Records.h"
#include "ReplyTexts.h"
#include "StructuredWords.h"

namespace qvplayer {

namespace {

using Args = std::vector<std::string_view>;

constexpr int kVolumeStep = 10;

std::string unknownWord(const Args& args) { return "Unknown command: " + withoutSeparator(arg(args, 0)); }

std::string volumeReply(int level, bool muted = false) {
  return "Volume " + std::to_string(level) + (muted ? ", muted" : "");
}

// Muted only while the player still stands at 0: a level set by anyone else undoes the mute.
bool muted(PlayerBackend& p, int level) { return level == 0 && p.levelBeforeMute() >= 0; }

// Every explicit level, including one restored by unmuting, clears the kept mute level. The reply
// shows the level the player actually set, which may be its nearest step rather than the clamped
// request.
std::string setLevel(PlayerBackend& p, int level) {
  const std::optional<int> set = p.setVolume(std::clamp(level, 0, 100));
  if (!set) return p.noVolumeControl();
  p.levelBeforeMute() = -1;
  return volumeReply(*set);
}

// While muted, the step starts from the kept level rather than from 0: muted at 40, volup asks for
// 50 and unmutes instead of asking for 10.
std::string changeVolume(PlayerBackend& p, int delta) {
  const std::optional<int> level = p.status().volume;
  if (!level) return p.noVolumeControl();
  return setLevel(p, (muted(p, *level) ? p.levelBeforeMute() : *level) + delta);
}

std::string toggleMute(PlayerBackend& p) {
  const std::optional<int> level = p.status().volume;
  if (!level) return p.noVolumeControl();
  if (muted(p, *level)) return setLevel(p, p.levelBeforeMute());
  // The level is kept only after the player has reached 0, so a failed mute records nothing; the
  // reply reports the level that unmuting will restore.
  if (!p.setVolume(0)) return p.noVolumeControl();
  p.levelBeforeMute() = *level;
  return volumeReply(*level, true);
}

std::string setVolume(PlayerBackend& p, std::string_view typed) {
  int level = 0;
  // The whole text must be a decimal integer, so "50%", "" and "+5" are refused, while "-5" parses
  // and setLevel clamps it to 0.
  const auto [end, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), level);
  if (ec != std::errc() || end != typed.data() + typed.size())
    return "Volume takes a number from 0 to 100.";
  if (!p.status().volume) return p.noVolumeControl();
  return setLevel(p, level);
}

const char* repeatWord(Repeat repeat) {
  switch (repeat) {
    case Repeat::All: return "all";
    case Repeat::One: return "one";
    case Repeat::Off: break;
  }
  return "off";
}

// Transport, volume, shuffle, repeat and muted, each followed by the separator; while
// muted the volume is the level unmuting restores.
std::string stateReply(PlayerBackend& p) {
  const PlayerStatus st = p.status();
  const bool isMuted = st.volume && muted(p, *st.volume);
  // While muted, the reported level is the kept one, not 0; with no volume control the level reads
  // 0 and muted reads false.
  const int level = isMuted ? p.levelBeforeMute() : st.volume.value_or(0);
  const char* transport = st.transport == Transport::Playing ? "playing"
                          : st.transport == Transport::Paused ? "paused"
                                                              : "stopped";
  const std::string levelText = std::to_string(level);
  std::string out;
  for (std::string_view field : {std::string_view(transport), std::string_view(levelText),
                                 std::string_view(st.shuffle ? "true" : "false"), std::string_view(repeatWord(st.repeat)),
                                 std::string_view(isMuted ? "true" : "false")})
    appendField(out, field);
  return out;
}

SearchField fieldNamed(std::string_view field) {
  const std::string f = lower(field);
  if (f == "artist") return SearchField::Artist;
  if (f == "album") return SearchField::Album;
  if (f == "genre") return SearchField::Genre;
  // Any other field word, the empty one included, searches titles.
  return SearchField::Title;
}

// A term as typed into the search box: "+" stands for a blank; outer blanks do not count.
std::string searchTerm(std::string_view typed) {
  std::string term(typed);
  std::replace(term.begin(), term.end(), '+', ' ');
  const size_t first = term.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  // Example: "+the+beatles++" becomes " the beatles  " and then "the beatles"; text made only of
  // blanks or pluses gives empty.
  return term.substr(first, term.find_last_not_of(' ') - first + 1);
}

std::string itunes(PlayerBackend& p, const Args& args) {
  const std::string word = lower(arg(args, 0));
  const std::string first(arg(args, 1)), second(arg(args, 2));
  if (word == "show") return p.show();
  if (word == "next") return p.skip(true);
  if (word == "prev") return p.skip(false);
  if (word == "playpause") return p.playPause();
  if (word == "startplay") return p.startPlay();
  if (word == "volup") return changeVolume(p, kVolumeStep);
  if (word == "voldown") return changeVolume(p, -kVolumeStep);
  if (word == "mute") return toggleMute(p);
  if (word == "playplaylist") return p.playPlaylist(first);
  if (word == "playsong") return p.playSong(first, second);
  if (word == "showplaylist") return p.showPlaylist(first);
  if (word == "currentsongid") return p.currentSongId();
  if (word == "listpl") return p.listPlaylists(lower(arg(args, 3)) == "cdonly");
  // A results playlist is created unless the fourth word is nopl, so a call with no fourth word
  // creates one.
  if (word == "search") return p.search(searchTerm(first), fieldNamed(second), lower(arg(args, 3)) != "nopl");
  if (word == "libraryfile") return p.libraryFile();
  if (word == "state") return stateReply(p);
  if (word == "setvolume") return setVolume(p, first);
  // Only the itunes script reaches the structured words; whatever they do not take is answered as
  // unknown.
  if (auto reply = structuredWord(p, word, args)) return *reply;
  return unknownWord(args);
}

std::string qvresults(PlayerBackend& p, const Args& args) {
  const std::string word = lower(arg(args, 0));
  if (word == "createplaylist") return p.createResults();
  if (word == "addtoplaylist") return p.addToResults(std::string(arg(args, 1)));
  if (word == "playresults") return p.playResults();
  return unknownWord(args);
}

std::string plcontrol(PlayerBackend& p, const Args& args) {
  const std::string word = lower(arg(args, 0)), value = lower(arg(args, 1));
  if (word == "shuffle") {
    if (value != "true" && value != "false") return "Shuffle takes true or false.";
    // An empty text from the backend means done; any other text is its refusal and is passed on
    // unchanged.
    const std::string refused = p.setShuffle(value == "true");
    if (!refused.empty()) return refused;
    return value == "true" ? "Shuffle on" : "Shuffle off";
  }
  if (word == "repeat") {
    if (value != "off" && value != "all" && value != "one") return "Repeat takes off, all or one.";
    const std::string refused = p.setRepeat(value == "one" ? Repeat::One : value == "all" ? Repeat::All : Repeat::Off);
    if (!refused.empty()) return refused;
    // The lowered value is echoed, so "ALL" replies "Repeat all".
    return "Repeat " + value;
  }
  return unknownWord(args);
}

}  // namespace

bool isScriptName(std::string_view scriptName) {
  return scriptName == "itunes" || scriptName == "qvresults" || scriptName == "plcontrol";
}

std::string dispatch(PlayerBackend& player, std::string_view scriptName, const Args& args) {
  try {
    if (scriptName == "itunes") return itunes(player, args);
    if (scriptName == "qvresults") return qvresults(player, args);
    if (scriptName == "plcontrol") return plcontrol(player, args);
  } catch (const Unreachable& e) {
    return unreachableReply(e.where(), e.reason());
  }
  // Reached when the script name matches none of the three.
  return "Call this player as itunes, qvresults or plcontrol, not " + std::string(scriptName) + ".";
}

std::string failureReply(std::string_view scriptName, const Args& args, std::string_view reason) {
  // The word is lowered as dispatch lowers it, so a failed structured word comes back as a message
  // record and every other failure as plain text.
  if (scriptName == "itunes" && isStructuredWord(lower(arg(args, 0)))) return messageReply(reason);
  return std::string(reason);
}

}  // namespace qvplayer
