// A served player for the tests, doing what each call's command word asks:
//   echo <bytes>    replies the bytes as they came
//   pid             replies its process id
//   hang            never replies
//   exit            exits with code 3 without a reply
//   garbage         writes a frame whose length is not a number
//   twice           writes two replies at once
// It records every call's fields, joined by "|", in $QUAVERLY_DATA/serve-calls.log, and
// while $QUAVERLY_DATA/serve-exits exists it exits with code 3 at every call.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "ServeLoop.h"

int main() {
  const char* data = std::getenv("QUAVERLY_DATA");
  const std::string log = data ? std::string(data) + "/serve-calls.log" : std::string();
  return qvplayer::serveCalls(STDIN_FILENO, STDOUT_FILENO, [&](const std::vector<std::string>& fields) {
    if (!log.empty()) {
      std::string line;
      for (const std::string& f : fields) line += (line.empty() ? "" : "|") + f;
      if (FILE* f = std::fopen(log.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
      }
    }
    if (data && ::access((std::string(data) + "/serve-exits").c_str(), F_OK) == 0) std::_Exit(3);
    const std::string word = fields.size() > 1 ? fields[1] : "";
    if (word == "echo") return fields.size() > 2 ? fields[2] : std::string();
    if (word == "pid") return std::to_string(getpid());
    if (word == "hang") std::this_thread::sleep_for(std::chrono::hours(1));
    if (word == "exit") std::_Exit(3);
    if (word == "garbage") {
      [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, "zz\nzz\n", 6);
      std::this_thread::sleep_for(std::chrono::hours(1));
    }
    if (word == "twice") {  // in one write, so both arrive together
      const std::string both = qvplayer::replyFrame("one") + qvplayer::replyFrame("two");
      [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, both.data(), both.size());
      std::this_thread::sleep_for(std::chrono::hours(1));
    }
    return "unknown " + word;
  });
}
