#pragma once
// The served side of the framing in docs/players.md, for players written in C++: reads
// call frames (the field count on a line, then each field as its byte count, a line
// feed, the bytes and a line feed) and writes one reply frame per call.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qvplayer {

// Calls with more fields than this are refused: Quaverly sends a handful.
inline constexpr size_t kMaxCallFields = 1024;

// fields[0] is the script name, fields[1] the command word, then the arguments.
using Answer = std::function<std::string(const std::vector<std::string>& fields)>;

// Answers calls read from inFd on outFd until inFd ends. Returns 0 when the input
// ended between calls, 2 when a frame was malformed or the input ended inside one.
int serveCalls(int inFd, int outFd, const Answer& answer);

// What a player answers a call with: script is "itunes", "qvresults" or "plcontrol", args
// the command word and its arguments. The reply is written as it is.
using ScriptAnswer = std::function<std::string(std::string_view script, const std::vector<std::string_view>& args)>;

// Runs the player as it was called: started as serve, it answers every call on standard
// input; started under a script's name, it answers the call of its own arguments on
// standard output. Returns the exit code.
int answerAsCalled(int argc, char** argv, const ScriptAnswer& answer);

// One reply frame around the reply bytes.
std::string replyFrame(const std::string& reply);

}  // namespace qvplayer
