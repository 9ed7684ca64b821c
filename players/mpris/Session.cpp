#include "Session.h"

#include <cstdlib>

#include "Files.h"

namespace qvmpris {

namespace {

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

bool Session::refresh() {
  playlists_.refresh();
  memory_ = readMemory(memoryPath());
  return bus_.choose();
}

void Session::save() {
  if (env_.dataDir.empty()) return;
  qvplayer::makeFolders(env_.dataDir);
  playlists_.save();
  if (readMemory(memoryPath()) != memory_) writeMemory(memoryPath(), memory_);
}

}  // namespace qvmpris
