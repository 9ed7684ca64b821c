#pragma once
// The served side of the framing in docs/players.md, for players written in C++: reads
// call frames (the field count on a line, then each field as its byte count, a line
// feed, the bytes and a line feed) and writes one reply frame per call.
#include <functional>
#include <string>
#include <vector>

namespace qvplayer {

// fields[0] is the script name, fields[1] the command word, then the arguments.
using Answer = std::function<std::string(const std::vector<std::string>& fields)>;

// Answers calls read from inFd on outFd until inFd ends. Returns 0 when the input
// ended between calls, 2 when a frame was malformed or the input ended inside one.
int serveCalls(int inFd, int outFd, const Answer& answer);

// One reply frame around the reply bytes.
std::string replyFrame(const std::string& reply);

}  // namespace qvplayer
