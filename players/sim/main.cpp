// The built-in player: one program that answers as itunes, qvresults or plcontrol,
// after the name it was started by, or, started as serve, answers every call that
// Quaverly sends it over its standard input. It plays nothing aloud; it keeps the clock.
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "CallWords.h"
#include "Commands.h"
#include "ServeLoop.h"

namespace {

int64_t wallClockMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

int main(int argc, char** argv) {
  const qvsim::Environment env = qvsim::Environment::fromProcess();
  // Served, one process answers many calls: what it read is kept between them.
  qvsim::Memo memo;
  qvsim::Memo* kept = qvplayer::calledAs(argv[0]) == "serve" ? &memo : nullptr;
  return qvplayer::answerAsCalled(argc, argv, [&](std::string_view script, const std::vector<std::string_view>& args) {
    return qvsim::answerCall(env, wallClockMs(), kept, script, args) + '\n';
  });
}
