#pragma once
// A real MPD per test and the MPD player run as Quaverly runs a script: one process per
// call, with MPD's address and the player's folders in its environment.
#include <gtest/gtest.h>

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>

#include "MpdServer.h"
#include "MusicFolder.h"

// Texts show as text in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* out) {
  *out << "{";
  for (const QString& item : list) *out << "\n  \"" << item.toStdString() << '"';
  *out << "}";
}
QT_END_NAMESPACE

namespace mpdtest {

inline constexpr char kNotPlaying[] = "Not playing.  Please click play/pause.";
inline constexpr char kNoMatches[] = "No tracks matched the search query.";
inline constexpr char kResults[] = "Quaverly Search Results";

// "m:ss" as the player shows a time.
QString minutesSeconds(unsigned ms);

class MpdFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the player's script with the arguments; its reply without the line end.
  QString run(const QString& script, const QStringList& args) const;
  QString itunes(const QString& word, const QString& a1 = "x", const QString& a2 = "x",
                 const QString& mode = "itunes") const {
    return run("itunes", {word, a1, a2, mode});
  }

  // The environment of a player call: MPD's address, the player's folders.
  QProcessEnvironment playerEnvironment() const;
  QString dataDir() const { return dir_->filePath("data"); }
  QString tempDir() const { return dir_->filePath("temp"); }
  QString mpdFolder() const { return dir_->filePath("mpd"); }

  // The id the player gives a song or a playlist, learnt through its own listings.
  QString trackId(const QString& uri) const;
  QString playlistId(const QString& name) const;

  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<MpdServer> mpd;
  QString password;        // set before SetUp to start MPD with a password
  QString playerPassword;  // what the player is given; MPD's own password when null
};

}  // namespace mpdtest
