#pragma once
// The command words of the three scripts, answered by the desktop player over MPRIS.
#include <string>
#include <string_view>
#include <vector>

#include "Session.h"

namespace qvmpris {

// Answers one call: scriptName is "itunes", "qvresults" or "plcontrol", args the command
// word and its arguments. What the player does not offer is answered with a message.
std::string answer(std::string_view scriptName, const std::vector<std::string_view>& args, Session& session);

}  // namespace qvmpris
