// The built-in player: one program that answers as itunes, qvresults or plcontrol,
// after the name it was started by, or, started as serve, answers every call that
// Quaverly sends it over its standard input. It plays nothing aloud; it keeps the clock.
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "CallWords.h"
#include "Commands.h"
#include "Library.h"
#include "ServeLoop.h"
#include "Session.h"

namespace {

int64_t wallClockMs() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// One call, start to end: the state is read, changed and written back (atomically)
// within it, so a player stopped between calls, or killed during one, loses nothing a
// later call relies on.
std::string answerCall(std::string_view script, const std::vector<std::string_view>& args,
                       qvsim::Memo* memo) {
  std::string reply;
  try {
    qvsim::Session session(qvsim::Environment::fromProcess(), wallClockMs(), memo);
    reply = qvsim::answer(script, args, session);
    session.save();
  } catch (const qvsim::LibraryError& e) {
    reply = e.what();  // one line, shown on the page
  } catch (const std::exception& e) {
    reply = std::string("The player failed: ") + e.what();
  }
  return reply + '\n';
}

int serve() {
  qvsim::Memo memo;
  return qvplayer::serveCalls(STDIN_FILENO, STDOUT_FILENO, [&](const std::vector<std::string>& fields) {
    const std::vector<std::string_view> args(fields.begin() + 1, fields.end());
    return answerCall(fields[0], args, &memo);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view name = qvplayer::calledAs(argv[0]);
  if (name == "serve") return serve();
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const std::string reply = answerCall(name, args, nullptr);
  std::fwrite(reply.data(), 1, reply.size(), stdout);
  return 0;
}
