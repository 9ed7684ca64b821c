// The Music Player Daemon player: one program that answers as itunes, qvresults or
// plcontrol, after the name it was started by, from the MPD that libmpdclient's
// defaults (MPD_HOST, MPD_PORT) and MPD_PASSWORD name.
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "Commands.h"
#include "Session.h"

namespace {

std::string_view calledAs(const char* argv0) {
  const std::string_view path = argv0 ? argv0 : "";
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string reply;
  try {
    qvmpd::Session session(qvmpd::Environment::fromProcess());
    reply = qvmpd::answer(calledAs(argv[0]), args, session);
    session.save();
  } catch (const std::exception& e) {
    reply = std::string("The MPD player failed: ") + e.what();
  }
  reply += '\n';
  std::fwrite(reply.data(), 1, reply.size(), stdout);
  return 0;
}
