/*
 * Finds the player's data folder and keeps the remembered state in step with the memory file on
 * disk. refresh reloads the id maps, and reloads the memory only when the file's stamp moved. save
 * writes only what differs from the copy last read or written. After a write, save takes a new
 * stamp, so the next refresh does not read the process's own write back in.
 */
#include "Session.h"

#include <cstdlib>

#include "Files.h"

namespace qvmpd {

namespace {

// An unset variable and an empty one both give an empty string.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string memoryPath(const Environment& env) { return env.dataDir + "/memory.txt"; }

}  // namespace

Environment Environment::fromProcess() {
  std::string data = variable("QUAVERLY_DATA");
  if (data.empty()) {
    const std::string xdg = variable("XDG_DATA_HOME");
    // QUAVERLY_DATA wins, else XDG_DATA_HOME/Quaverly, else HOME/.local/share/Quaverly; with
    // HOME=/home/a and the other two unset this gives /home/a/.local/share/Quaverly/mpd.
    data = (xdg.empty() ? variable("HOME") + "/.local/share" : xdg) + "/Quaverly";
  }
  return {variable("QUAVERLY_TEMP"), data + "/mpd"};
}

Session::Session(Environment env)
    : env_(std::move(env)),
      tracks_(env_.dataDir + "/track-ids.txt"),
      playlists_(env_.dataDir + "/playlist-ids.txt"),
      memory_(readMemory(memoryPath(env_))),
      saved_(memory_),
      memoryStamp_(qvplayer::FileStamp::of(memoryPath(env_))) {}

void Session::refresh() {
  mpd_.beginCall();
  tracks_.refresh();
  playlists_.refresh();
  if (qvplayer::FileStamp::of(memoryPath(env_)) == memoryStamp_) return;
  // A moved stamp means another process wrote the file, so its contents replace both the working
  // copy and the saved one.
  memory_ = saved_ = readMemory(memoryPath(env_));
  memoryStamp_ = qvplayer::FileStamp::of(memoryPath(env_));
}

std::string Session::shownName(const std::string& storedName) {
  return storedName == kLibrary ? std::string(kLibraryName) : storedName;
}

void Session::queueHolds(const std::string& playlistId) {
  memory_.queuePlaylistId = playlistId;
  // The queue version is noted so that queuePlaylist can tell whether the queue changed since it
  // was filled.
  memory_.queueVersion = mpd_.status().queueVersion;
}

std::optional<PlaylistRef> Session::queuePlaylist(const Status& status) {
  if (memory_.queuePlaylistId.empty() || status.queueVersion != memory_.queueVersion) return std::nullopt;
  const auto name = playlistName(memory_.queuePlaylistId);
  if (!name) return std::nullopt;
  return PlaylistRef{shownName(*name), memory_.queuePlaylistId};
}

// Writes only what changed: most calls only look.
void Session::save() {
  if (!tracks_.changed() && !playlists_.changed() && memory_ == saved_) return;
  qvplayer::makeFolders(env_.dataDir);
  tracks_.save();
  playlists_.save();
  // saved_ and the stamp move only after a successful write, so a failed write leaves memory_
  // unequal and is tried again at the next save.
  if (memory_ != saved_ && writeMemory(memoryPath(env_), memory_)) {
    saved_ = memory_;
    memoryStamp_ = qvplayer::FileStamp::of(memoryPath(env_));
  }
}

}  // namespace qvmpd
