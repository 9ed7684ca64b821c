#include "Commands.h"

#include <algorithm>
#include <charconv>

#include "AlbumArt.h"
#include "CallWords.h"
#include "LibraryExport.h"

namespace qvmpd {

namespace {

using Args = std::vector<std::string_view>;

constexpr int kVolumeStep = 10;

using qvplayer::arg;
using qvplayer::lower;
using qvplayer::noPlaylist;
using qvplayer::noTrack;

std::string show(Session& s) {
  const auto [status, song] = s.mpd().statusAndSong();
  if (status.state == PlayState::Stopped || !song) return std::string(kNotPlaying);
  const PlaylistRef playlist = s.queuePlaylist(status).value_or(PlaylistRef{});
  return nowPlayingReply(*song, status.elapsedMs, playlist, artFor(s, *song));
}

std::string skip(Session& s, bool forward) {
  if (s.mpd().status().state == PlayState::Stopped) return std::string(kNotPlaying);
  if (forward) s.mpd().next();
  else s.mpd().previous();
  return show(s);
}

void queueLibrary(Session& s) {
  s.mpd().queueLibrary();
  s.queueHolds(s.libraryId());
}

// Play from a stop: the queue as it is, else the whole library from the start.
void start(Session& s, const Status& status) {
  if (status.state == PlayState::Paused) return s.mpd().setPaused(false);
  if (status.state == PlayState::Playing) return;
  if (status.queueLength == 0) queueLibrary(s);
  s.mpd().play();
}

std::string startPlay(Session& s) {
  start(s, s.mpd().status());
  return show(s);
}

std::string playPause(Session& s) {
  const Status status = s.mpd().status();
  if (status.state == PlayState::Playing) s.mpd().setPaused(true);
  else start(s, status);
  return show(s);
}

// Status of a player that remembers a mute: muted only while MPD still stands at 0.
bool muted(Session& s, const Status& status) { return status.volume == 0 && s.memory().levelBeforeMute >= 0; }

std::string noVolume(Session& s) { return "MPD at " + s.mpd().address() + " has no volume control."; }

std::string changeVolume(Session& s, int delta) {
  const Status status = s.mpd().status();
  if (status.volume < 0) return noVolume(s);
  const int base = muted(s, status) ? s.memory().levelBeforeMute : status.volume;
  const int level = std::clamp(base + delta, 0, 100);
  s.mpd().setVolume(unsigned(level));
  s.memory().levelBeforeMute = -1;
  return "Volume " + std::to_string(level);
}

std::string setVolume(Session& s, std::string_view text) {
  int level = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), level);
  if (ec != std::errc() || end != text.data() + text.size()) return "Volume takes a number from 0 to 100.";
  if (s.mpd().status().volume < 0) return noVolume(s);
  level = std::clamp(level, 0, 100);
  s.mpd().setVolume(unsigned(level));
  s.memory().levelBeforeMute = -1;
  return "Volume " + std::to_string(level);
}

// Transport, volume, shuffle and repeat, each followed by the separator.
std::string stateReply(Session& s) {
  const Status st = s.mpd().status();
  const char* transport = st.state == PlayState::Playing ? "playing" : st.state == PlayState::Paused ? "paused" : "stopped";
  const char* repeat = !st.repeat ? "off" : st.single ? "one" : "all";
  std::string out;
  for (const std::string& field : {std::string(transport), std::to_string(std::max(st.volume, 0)),
                                   std::string(st.random ? "true" : "false"), std::string(repeat)}) {
    qvplayer::appendField(out, field);
  }
  return out;
}

std::string toggleMute(Session& s) {
  const Status status = s.mpd().status();
  if (status.volume < 0) return noVolume(s);
  if (muted(s, status)) {
    const int level = s.memory().levelBeforeMute;
    s.mpd().setVolume(unsigned(level));
    s.memory().levelBeforeMute = -1;
    return "Volume " + std::to_string(level);
  }
  s.memory().levelBeforeMute = status.volume;
  s.mpd().setVolume(0);
  return "Volume " + std::to_string(status.volume) + ", muted";
}

// Fills the queue with the playlist, unless it holds it already.
void queuePlaylist(Session& s, const std::string& id, const std::string& name) {
  if (s.queuePlaylist(s.mpd().status()).value_or(PlaylistRef{}).id == id) return;
  if (name == Session::kLibrary) s.mpd().queueLibrary();
  else s.mpd().queuePlaylist(name);
  s.queueHolds(id);
}

std::string playPlaylist(Session& s, const std::string& id) {
  const auto name = s.playlistName(id);
  if (!name) return noPlaylist(id);
  if (name == Session::kLibrary) s.mpd().queueLibrary();
  else s.mpd().queuePlaylist(*name);
  s.queueHolds(id);
  if (s.mpd().status().queueLength > 0) s.mpd().play();  // an empty playlist leaves MPD stopped
  return show(s);
}

// A track that the playlist lacks plays within the library.
std::string playSong(Session& s, const std::string& playlistId, const std::string& trackId) {
  const auto uri = s.trackUri(trackId);
  if (!uri) return noTrack(trackId);
  std::optional<unsigned> position;
  if (const auto name = s.playlistName(playlistId)) {
    queuePlaylist(s, playlistId, *name);
    position = s.mpd().queuePosition(*uri);
  }
  if (!position) {
    queuePlaylist(s, s.libraryId(), Session::kLibrary);
    position = s.mpd().queuePosition(*uri);
  }
  if (!position) return noTrack(trackId);
  s.mpd().playPosition(*position);
  return show(s);
}

std::vector<Song> songsOf(Session& s, const std::string& name) {
  return name == Session::kLibrary ? s.mpd().allSongs() : s.mpd().playlistSongs(name);
}

std::string showPlaylist(Session& s, const std::string& id) {
  const auto name = s.playlistName(id);
  if (!name) return noPlaylist(id) + std::string(kSeparator);
  std::string out;
  for (const Song& song : songsOf(s, *name)) appendListingLine(out, id, s.trackId(song), song);
  return out + Session::shownName(*name);
}

std::string currentSongId(Session& s) {
  if (s.mpd().status().state == PlayState::Stopped) return {};
  const auto song = s.mpd().currentSong();
  return song ? s.trackId(*song) : std::string();
}

// MPD plays no audio CDs, so "cdonly" lists nothing.
std::string listPlaylists(Session& s, std::string_view mode) {
  if (lower(mode) == "cdonly") return {};
  std::string out;
  appendPlaylistEntry(out, s.libraryId(), kLibraryName);
  std::vector<std::string> names = s.mpd().storedPlaylists();
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) appendPlaylistEntry(out, s.playlistId(name), name);
  return out;
}

SearchField fieldNamed(std::string_view field) {
  const std::string f = lower(field);
  if (f == "artist") return SearchField::Artist;
  if (f == "album") return SearchField::Album;
  if (f == "genre") return SearchField::Genre;
  return SearchField::Title;
}

// A term as typed into the search box: "+" stands for a blank; outer blanks do not count.
std::string searchTerm(std::string_view typed) {
  std::string term(typed);
  std::replace(term.begin(), term.end(), '+', ' ');
  const size_t first = term.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return term.substr(first, term.find_last_not_of(' ') - first + 1);
}

std::string search(Session& s, std::string_view typed, std::string_view field, std::string_view mode) {
  const std::string term = searchTerm(typed);
  if (term.empty()) return std::string(kNoMatches);
  const std::vector<Song> found = s.mpd().search(fieldNamed(field), term);
  if (found.empty()) return std::string(kNoMatches);
  std::string playlistId, lastField;
  if (lower(mode) == "nopl") {
    playlistId = s.libraryId();
  } else {
    std::vector<std::string> uris;
    for (const Song& song : found) uris.push_back(song.uri);
    s.mpd().setPlaylistSongs(std::string(kResultsName), uris);
    playlistId = lastField = s.playlistId(std::string(kResultsName));
  }
  std::string out;
  for (const Song& song : found) appendListingLine(out, playlistId, s.trackId(song), song);
  return out + lastField;
}

std::string itunes(Session& s, const Args& args) {
  const std::string word = lower(arg(args, 0));
  const std::string first(arg(args, 1)), second(arg(args, 2));
  if (word == "show") return show(s);
  if (word == "next") return skip(s, true);
  if (word == "prev") return skip(s, false);
  if (word == "playpause") return playPause(s);
  if (word == "startplay") return startPlay(s);
  if (word == "volup") return changeVolume(s, kVolumeStep);
  if (word == "voldown") return changeVolume(s, -kVolumeStep);
  if (word == "mute") return toggleMute(s);
  if (word == "playplaylist") return playPlaylist(s, first);
  if (word == "playsong") return playSong(s, first, second);
  if (word == "showplaylist") return showPlaylist(s, first);
  if (word == "currentsongid") return currentSongId(s);
  if (word == "listpl") return listPlaylists(s, arg(args, 3));
  if (word == "search") return search(s, first, second, arg(args, 3));
  if (word == "libraryfile") return writeLibraryFile(s);
  if (word == "state") return stateReply(s);
  if (word == "setvolume") return setVolume(s, first);
  return "Unknown command: " + std::string(arg(args, 0));
}

// With no results to play, the player carries on as it was.
std::string playResults(Session& s) {
  const std::string name(kResultsName);
  try {
    if (s.mpd().playlistSongs(name).empty()) return show(s);
  } catch (const MpdRefusal&) {
    return show(s);  // no search has made the playlist yet
  }
  return playPlaylist(s, s.playlistId(name));
}

std::string qvresults(Session& s, const Args& args) {
  const std::string word = lower(arg(args, 0));
  const std::string name(kResultsName);
  if (word == "createplaylist") {
    s.mpd().setPlaylistSongs(name, {});
    return s.playlistId(name);
  }
  if (word == "addtoplaylist") {
    const std::string id(arg(args, 1));
    const auto uri = s.trackUri(id);
    if (!uri) return noTrack(id);
    s.mpd().appendToPlaylist(name, *uri);
    return {};
  }
  if (word == "playresults") return playResults(s);
  return "Unknown command: " + std::string(arg(args, 0));
}

std::string plcontrol(Session& s, const Args& args) {
  const std::string word = lower(arg(args, 0)), value = lower(arg(args, 1));
  if (word == "shuffle") {
    if (value != "true" && value != "false") return "Shuffle takes true or false.";
    s.mpd().setRandom(value == "true");
    return value == "true" ? "Shuffle on" : "Shuffle off";
  }
  if (word == "repeat") {
    if (value != "off" && value != "all" && value != "one") return "Repeat takes off, all or one.";
    s.mpd().setRepeat(value != "off", value == "one");
    return "Repeat " + value;
  }
  return "Unknown command: " + std::string(arg(args, 0));
}

}  // namespace

std::string answer(std::string_view scriptName, const Args& args, Session& session) {
  try {
    if (scriptName == "itunes") return itunes(session, args);
    if (scriptName == "qvresults") return qvresults(session, args);
    if (scriptName == "plcontrol") return plcontrol(session, args);
  } catch (const MpdError& e) {
    return e.what();
  }
  return "Call this player as itunes, qvresults or plcontrol, not " + std::string(scriptName) + ".";
}

}  // namespace qvmpd
