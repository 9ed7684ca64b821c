/*
 * Fills the environment from process variables and keeps what one call shares: the bus, the
 * playlist id map and the memory. refresh rereads what another process may have written before a
 * call's work, and save writes back after it.
 */
#include "Session.h"

#include <cstdlib>

#include "Files.h"

namespace qvmpris {

namespace {

// An unset variable gives an empty text; an empty dataDir, for one, makes save write nothing.
std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

Environment Environment::fromProcess() {
  return {variable("QUAVERLY_DATA"), variable("QUAVERLY_TEMP"), QString::fromStdString(variable("QUAVERLY_MPRIS_PLAYER")),
          variable("QUAVERLY_LIBRARY")};
}

Session::Session(Environment env)
    : env_(std::move(env)),
      bus_(env_.wanted, kCallTimeoutMs),
      playlists_(env_.dataDir + "/mpris-playlists") {}

bool Session::refresh(bool force) {
  if (!force) bus_.beginCall();
  playlists_.refresh();
  const qvplayer::FileStamp stamp = qvplayer::FileStamp::of(memoryPath());
  // The memory is reread only when its file's stamp differs, so unsaved changes made in this
  // process survive a refresh while the file stays unchanged.
  if (stamp != memoryStamp_) {
    memory_ = saved_ = readMemory(memoryPath());
    memoryStamp_ = stamp;
  }
  return bus_.choose(force);
}

// Writes only what changed: most calls only look.
void Session::save() {
  if (env_.dataDir.empty()) return;
  if (!playlists_.changed() && memory_ == saved_) return;
  qvplayer::makeFolders(env_.dataDir);
  playlists_.save();
  // saved_ and the stamp move only on a successful write, so after a failed write the next save
  // still sees a difference and tries again.
  if (memory_ != saved_ && writeMemory(memoryPath(), memory_)) {
    saved_ = memory_;
    memoryStamp_ = qvplayer::FileStamp::of(memoryPath());
  }
}

}  // namespace qvmpris
