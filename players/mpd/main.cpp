// The Music Player Daemon player: one program that answers as itunes, qvresults or
// plcontrol, after the name it was started by, or, started as serve, answers every call
// Quaverly sends it over one kept connection to MPD. MPD is the one libmpdclient's
// defaults name (MPD_HOST, MPD_PORT), with MPD_PASSWORD sent when set.
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "CallWords.h"
#include "Commands.h"
#include "ServeLoop.h"
#include "Session.h"

namespace {

// The ids and the memory are written after every call, so that a served player stopped
// at any moment, or a script run on its own, goes on from the same state.
std::string answerCall(qvmpd::Session& session, std::string_view script, const std::vector<std::string_view>& args) {
  std::string reply;
  try {
    session.refresh();
    reply = qvmpd::answer(script, args, session);
    session.save();
  } catch (const std::exception& e) {
    reply = std::string("The MPD player failed: ") + e.what();
  }
  return reply + '\n';
}

}  // namespace

int main(int argc, char** argv) {
  qvmpd::Session session(qvmpd::Environment::fromProcess());
  // Served, one process answers many calls: what MPD plays is kept between them.
  if (qvplayer::calledAs(argv[0]) == "serve") session.mpd().keepNowPlaying();
  return qvplayer::answerAsCalled(argc, argv, [&](std::string_view script, const std::vector<std::string_view>& args) {
    return answerCall(session, script, args);
  });
}
