#pragma once
// The built-in player inside a private folder, called as Quaverly calls it, at a moment
// the test chooses: its clock stands still until the test moves it on.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>

namespace qvtest {

inline constexpr char kNotPlaying[] = "Not playing.  Please click play/pause.";
inline constexpr char kNoMatches[] = "No tracks matched the search query.";

// A library file of tests/sim/fixtures.
QString simFixture(const QString& name);
// A copy of that file in dir, for a test that changes it.
QString copyOfFixture(const QString& name, const QTemporaryDir& dir);

class PlayerSandbox {
 public:
  // library: the file QUAVERLY_LIBRARY names; a null string leaves the variable unset.
  explicit PlayerSandbox(const QString& library);

  // Answers one call of <script> with the arguments, as one process per call does, at the
  // sandbox's moment; the reply decoded as UTF-8, without the line end a process adds.
  QString run(const QString& script, const QStringList& args) const;
  // A call of the "itunes" script with the usual filler arguments for a bare word.
  QString itunes(const QString& word) const { return run("itunes", {word, "x", "x", "itunes"}); }
  // Runs the built program players/builtin/<script> itself, on the real clock.
  QString runProgram(const QString& script, const QStringList& args) const;

  // Moves the player's clock on.
  void advance(int64_t ms) { nowMs_ += ms; }

  void setLibrary(const QString& library) { library_ = library; }
  QString library() const { return library_; }
  QString dataDir() const { return dir_.filePath("data"); }
  QString tempDir() const { return dir_.filePath("temp"); }
  QString statePath() const { return dataDir() + "/player-state"; }
  QString artPath() const { return tempDir() + "/wbfittemp.png"; }

 private:
  QTemporaryDir dir_;
  QString library_;
  int64_t nowMs_ = 1'700'000'000'000;
};

}  // namespace qvtest
