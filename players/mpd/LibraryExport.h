#pragma once
// The track database's source: MPD's whole database as a library file.
#include <string>

#include "Session.h"

namespace qvmpd {

// Writes every song (with its stable id), the whole-library playlist and the stored
// playlists as a library file in the player's data folder, atomically, and returns
// its absolute path; or a message when it cannot.
std::string writeLibraryFile(Session& session);

}  // namespace qvmpd
