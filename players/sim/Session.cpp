#include "Session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "Files.h"
#include "Lines.h"

namespace qvsim {

namespace {

std::string envOr(const char* name, std::string fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::move(fallback);
}

template <typename Int>
std::optional<Int> parseNumber(std::string_view text) {
  Int v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

}  // namespace

Environment Environment::fromProcess() {
  // Quaverly always sets these; the fallbacks let the player run by hand.
  const std::string home = envOr("HOME", "/tmp");
  const std::string dataHome = envOr("XDG_DATA_HOME", home + "/.local/share");
  return {envOr("QUAVERLY_LIBRARY", ""), envOr("QUAVERLY_TEMP", ""),
          envOr("QUAVERLY_DATA", dataHome + "/Quaverly")};
}

// The version of a file now; all zero when it is missing.
FileVersion versionOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
          static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

Session::Session(Environment env, int64_t nowMs, Memo* memo)
    : env_(std::move(env)), nowMs_(nowMs), memo_(memo ? *memo : ownMemo_) {
  const FileVersion version = versionOf(statePath());
  if (memo_.state && version == memo_.stateVersion) {
    state_ = *memo_.state;
    saved_ = state_;
    return;
  }
  // A missing or damaged state file means a fresh player; the next save replaces it.
  const auto text = qvplayer::readWholeFile(statePath());
  if (const auto parsed = text ? parseState(*text) : std::nullopt) {
    state_ = *parsed;
    saved_ = state_;
    remember(version);
  } else {
    saved_.volume = -1;  // differs from any real state, so the fresh one gets written
  }
}

void Session::remember(const FileVersion& stateVersion) {
  memo_.state = state_;
  memo_.stateVersion = stateVersion;
}

const Library& Session::library() {
  // Checked once per call, so that a reference handed out stays valid for the call.
  if (libraryChecked_) return *memo_.library;
  const FileVersion version = versionOf(env_.libraryPath);
  if (!memo_.library || memo_.libraryPath != env_.libraryPath || memo_.libraryVersion != version) {
    memo_.library.reset();
    qvplayer::makeFolders(env_.dataDir);
    memo_.library.emplace(Library::open(env_.libraryPath, env_.dataDir));
    memo_.libraryPath = env_.libraryPath;
    memo_.libraryVersion = version;
    // Their track indices belong to the library they were read with.
    memo_.results.list.reset();
    memo_.queue.list.reset();
  }
  libraryChecked_ = true;
  return *memo_.library;
}

std::optional<Playlist> Session::findPlaylist(const std::string& id) {
  if (id == kAudioCdId) return Playlist::audioCd();
  const Library& lib = library();
  if (const auto number = parseNumber<int64_t>(id)) {
    if (const auto index = lib.findPlaylist(*number)) return Playlist::fromLibrary(lib, *index);
  }
  if (const auto& r = results(); r && r->id == id) return Playlist::ofTracks(lib, r->id, std::string(kResultsName), r->tracks);
  if (id == kQueueId) {
    const auto& q = readList(memo_.queue, queuePath());
    return Playlist::ofTracks(lib, id, "", q ? q->tracks : std::vector<uint32_t>());
  }
  return std::nullopt;
}

Playlist Session::libraryPlaylist() {
  const Library& lib = library();
  return Playlist::fromLibrary(lib, lib.masterPlaylist());
}

std::optional<Playlist> Session::currentPlaylist() {
  if (state_.playlistId.empty()) return std::nullopt;
  return findPlaylist(state_.playlistId);
}

// The file holds the list's id on its first line, then one track id a line; tracks the
// library no longer has are left out.
const std::optional<TrackList>& Session::readList(KeptList& kept, const std::string& path) {
  auto& cached = kept.list;
  const FileVersion version = versionOf(path);
  if (version == FileVersion{}) {  // no such list yet: no need for the library
    cached.emplace();
    kept.version = version;
    return *cached;
  }
  const Library& lib = library();  // first: a changed library drops the cached indices
  if (cached && kept.version == version) return *cached;
  cached.emplace();
  kept.version = version;
  const auto text = qvplayer::readWholeFile(path);
  if (!text) return *cached;
  TrackList list;
  bool first = true;
  qvplayer::forEachLine(*text, [&](std::string_view line) {
    if (first) {
      list.id = line;
      first = false;
    } else if (const auto id = parseNumber<uint32_t>(line)) {
      if (const auto index = lib.findTrack(*id)) list.tracks.push_back(*index);
    }
  });
  if (!list.id.empty()) cached->emplace(std::move(list));
  return *cached;
}

void Session::writeList(KeptList& kept, const std::string& path, TrackList list) {
  const Library& lib = library();
  std::string text = list.id + '\n';
  for (uint32_t index : list.tracks) text += std::to_string(lib.track(index).id) + '\n';
  qvplayer::makeFolders(env_.dataDir);
  qvplayer::writeFileAtomically(path, text);
  kept.list.emplace(std::move(list));
  kept.version = versionOf(path);
}

std::optional<std::string> Session::resultsId() {
  const auto& r = results();
  if (!r) return std::nullopt;
  return r->id;
}

std::string Session::newResults(const std::vector<uint32_t>& trackIndices) {
  const Library& lib = library();
  // Keep the id the listener already knows, unless the library has since used it.
  std::string id;
  if (const auto& r = results(); r) {
    const auto number = parseNumber<int64_t>(r->id);
    if (number && !lib.findPlaylist(*number)) id = r->id;
  }
  if (id.empty()) {
    int64_t maxId = 0;
    for (uint32_t i = 0; i < lib.playlistCount(); ++i) maxId = std::max(maxId, lib.playlist(i).id);
    id = std::to_string(maxId + 1);
  }
  writeList(memo_.results, resultsPath(), {id, trackIndices});
  return id;
}

// Appended in place: thousands of these calls come in a row.
void Session::appendResult(uint32_t trackIndex) {
  if (!results()) newResults({});
  const std::string line = std::to_string(library().track(trackIndex).id) + '\n';
  const int fd = ::open(resultsPath().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd >= 0) {
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
    ::close(fd);
  }
  (*memo_.results.list)->tracks.push_back(trackIndex);
  memo_.results.version = versionOf(resultsPath());
}

void Session::setQueue(std::vector<uint32_t> trackIndices) {
  writeList(memo_.queue, queuePath(), {std::string(kQueueId), std::move(trackIndices)});
}

void Session::save() {
  if (state_ == saved_) return;
  qvplayer::makeFolders(env_.dataDir);
  if (!qvplayer::writeFileAtomically(statePath(), serializeState(state_))) return;
  saved_ = state_;
  remember(versionOf(statePath()));
}

}  // namespace qvsim
