#pragma once
// A real MPD per test and the MPD player run as Quaverly runs a script: one process per
// call, with MPD's address and the player's folders in its environment.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "MpdServer.h"
#include "MusicFolder.h"
#include "server/QtPrinters.h"


namespace mpdtest {

inline constexpr char kNotPlaying[] = "Not playing.  Please click play/pause.";
inline constexpr char kNoMatches[] = "No tracks matched the search query.";
inline constexpr char kResults[] = "Quaverly Search Results";

// "m:ss" as the player shows a time.
QString minutesSeconds(unsigned ms);

// A real MPD in a folder of its own, and the MPD player's calls against it.
class MpdSandbox {
 public:
  // Starts MPD (on the given port, else a free one); skips the test when a tool is
  // missing, fails it when MPD does not come up. Callers check IsSkipped() and
  // HasFatalFailure() after it.
  void startMpd(quint16 port = 0);
  void stopMpd() { mpd.reset(); }

  // Runs the player's script with the arguments; its reply without the line end.
  QString run(const QString& script, const QStringList& args) const;
  QString itunes(const QString& word, const QString& a1 = "x", const QString& a2 = "x",
                 const QString& mode = "itunes") const {
    return run("itunes", {word, a1, a2, mode});
  }

  // The environment of a player call: MPD's address, the player's folders.
  QProcessEnvironment playerEnvironment() const;
  QString dataDir() const { return dataFolder.isEmpty() ? dir_->filePath("data") : dataFolder; }
  QString tempDir() const { return tempFolder.isEmpty() ? dir_->filePath("temp") : tempFolder; }
  QString mpdFolder() const { return dir_->filePath("mpd"); }

  // The id the player gives a song or a playlist, learnt through its own listings.
  QString trackId(const QString& uri) const;
  QString playlistId(const QString& name) const;

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<MpdServer> mpd;
  QString password;        // set before startMpd to start MPD with a password
  QString playerPassword;  // what the player is given; MPD's own password when null
  QString dataFolder, tempFolder;  // the player's folders; private ones when empty
  quint16 playerPort = 0;          // the port the player is sent to; MPD's own when 0
};

class MpdFixture : public ::testing::Test, public MpdSandbox {
 protected:
  void SetUp() override { startMpd(); }
  void TearDown() override { stopMpd(); }
};

}  // namespace mpdtest
