// The desktop player: one program that answers as itunes, qvresults or plcontrol, after
// the name it was started by, or, started as serve, answers every call Quaverly sends it
// over one kept session-bus connection. The player is the MPRIS service named by
// QUAVERLY_MPRIS_PLAYER, else the one playing, else the first found.
#include <QCoreApplication>
#include <string>
#include <string_view>
#include <vector>

#include "CallWords.h"
#include "Commands.h"
#include "ServeLoop.h"
#include "Session.h"

namespace {

std::string answerCall(qvmpris::Session& session, std::string_view script, const std::vector<std::string_view>& args) {
  const std::string reply = qvmpris::answer(script, args, session);
  session.save();
  return reply + '\n';
}

}  // namespace

int main(int argc, char** argv) {
  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);  // Qt D-Bus wants an application object
  qvmpris::Session session(qvmpris::Environment::fromProcess());
  // Served, one process answers many calls: the player's state is kept between them.
  if (qvplayer::calledAs(argv[0]) == "serve") session.bus().cachePlayerProperties();
  return qvplayer::answerAsCalled(argc, argv, [&](std::string_view script, const std::vector<std::string_view>& args) {
    return answerCall(session, script, args);
  });
}
