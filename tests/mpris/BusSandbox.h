#pragma once
// A private session bus per test, started with dbus-daemon and stopped by its pid, with
// the desktop player run on it as Quaverly runs a script: one process per call, its
// folders in a temporary folder of the test.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "server/QtPrinters.h"

namespace mpristest {

inline constexpr char kNotPlaying[] = "Not playing.  Please click play/pause.";

// The bus, the fake players and the player's calls; a fixture starts and stops it.
class MprisSandbox {
 public:
  ~MprisSandbox() { stopAll(); }
  // Starts the bus, on the given address or on one of its own; skips the test when
  // dbus-daemon is missing. Callers check IsSkipped() and HasFatalFailure() after it.
  void startBus(const QString& address = {});
  // Stops the fake players and the bus, by their process ids.
  void stopAll();
  // Stops the bus with the fake players on it and starts it again on the same address,
  // as a session bus that restarts.
  void restartBus();

  // Starts the fake player as org.mpris.MediaPlayer2.<name> and waits until it is on the bus.
  void startFake(const QString& name, const QStringList& options = {});
  // Ends a fake player by its pid, as a player that quits.
  void stopFake(const QString& name);
  // The calls that changed something in the fake player, one a line.
  QStringList fakeLog(const QString& name) const;
  // Makes the fake player change on its own (org.quaverly.FakeControl in FakeMpris.cpp).
  void control(const QString& name, const QString& method, const QVariant& value) const;
  // Waits until a bus name is there (or gone).
  bool waitForName(const QString& service, bool present = true) const;

  // Runs the player's script with the arguments; its reply without the line end.
  QString run(const QString& script, const QStringList& args) const;
  QString itunes(const QString& word, const QString& a1 = "x", const QString& a2 = "x",
                 const QString& mode = "itunes") const {
    return run("itunes", {word, a1, a2, mode});
  }
  QProcessEnvironment playerEnvironment() const;

  QString busAddress;
  QString wantedPlayer;  // QUAVERLY_MPRIS_PLAYER
  QString dataFolder;    // QUAVERLY_DATA when not the sandbox's own
  std::unique_ptr<QTemporaryDir> dir;

 private:
  // Starts dbus-daemon listening on listenAddress_.
  void launchBus();

  QString listenAddress_;
  qint64 busPid_ = 0;
  std::vector<std::pair<QString, std::unique_ptr<QProcess>>> fakes_;
};

class BusSandbox : public ::testing::Test, public MprisSandbox {
 protected:
  void SetUp() override { startBus(); }
  void TearDown() override { stopAll(); }
};

}  // namespace mpristest
