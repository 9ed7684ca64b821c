#pragma once
// The command words of the three scripts, answered from MPD.
#include <string>
#include <string_view>
#include <vector>

#include "Session.h"

namespace qvmpd {

// Answers one call: scriptName is "itunes", "qvresults" or "plcontrol", args the
// command word and its arguments. A failure of MPD is answered with its message.
std::string answer(std::string_view scriptName, const std::vector<std::string_view>& args, Session& session);

}  // namespace qvmpd
