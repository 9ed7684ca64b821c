#pragma once
// The command words of the three scripts and their replies.
#include <string>
#include <string_view>
#include <vector>

#include "Session.h"

namespace qvsim {

// Answers one call: scriptName is "itunes", "qvresults" or "plcontrol", args the
// command word and its arguments. Throws LibraryError when the library is needed
// and cannot be read.
std::string answer(std::string_view scriptName, const std::vector<std::string_view>& args, Session& session);

// One call, start to end, at the moment nowMs: the state is read, changed and written
// back (atomically) within it, so a player stopped between calls, or killed during one,
// loses nothing a later call relies on. memo: kept by a served player across calls, else
// null. A failure is answered in one line.
std::string answerCall(const Environment& env, int64_t nowMs, Memo* memo, std::string_view scriptName,
                       const std::vector<std::string_view>& args);

}  // namespace qvsim
