#pragma once
// A real mpv with the mpv-mpris plugin on a sandbox's bus, started paused over three
// generated tagged songs (Ana Lua, "Song 1" to "Song 3", Costa, Fado, 2009, 0:30) with a
// cover file beside them; stopped by its process id.
#include <QByteArray>
#include <QProcess>

#include "BusSandbox.h"

namespace mpristest {

class MpvProcess {
 public:
  // Skips the test when mpv, its plugin or the tools that make the songs are missing;
  // fails it when mpv does not come up. Callers check IsSkipped() and HasFatalFailure().
  void start(const MprisSandbox& sandbox);
  void stop();

  // The bytes of the cover file beside the songs.
  static QByteArray cover();

 private:
  QProcess process_;
};

}  // namespace mpristest
