#pragma once
// One call of Quaverly answered by a player: the script name and the command word
// choose the backend's call, its arguments are read from their places, and the replies
// that do not depend on the player (volume, state, shuffle and repeat texts, unknown
// words) are shaped here, the same for every player.
#include <string>
#include <string_view>
#include <vector>

#include "PlayerBackend.h"

namespace qvplayer {

// Whether the player answers as this script: "itunes", "qvresults" or "plcontrol".
bool isScriptName(std::string_view scriptName);

// args: the command word and its arguments. A backend that throws Unreachable gets the
// unreachable reply, whatever the word; its other exceptions pass through.
std::string dispatch(PlayerBackend& player, std::string_view scriptName, const std::vector<std::string_view>& args);

// The reply to a call that failed for the reason given (for a person to read): a message
// record for a structured word, else the text itself.
std::string failureReply(std::string_view scriptName, const std::vector<std::string_view>& args, std::string_view reason);

}  // namespace qvplayer
