#pragma once
// Keeps the track database following the player's library: while the database is in use,
// it asks the player now and then whether its library or its stored playlists changed
// (the optional word "changes", docs/players.md) and, when they did, imports the library
// again or reloads the playlists in the background, with their usual log lines. At most
// one such rebuild a minute; none while another import runs or the player does not
// answer. A player without the word is never asked again until it changes.
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include "app/Async.h"

namespace db {

class LibraryWatch : public QObject {
  Q_OBJECT
 public:
  // How often the player is asked, and the least time between two rebuilds it starts.
  static constexpr int kCheckEveryMs = 5'000;
  static constexpr int kRebuildEveryMs = 60'000;

  explicit LibraryWatch(QObject* parent = nullptr);

  void start();
  void stop();
  // Whether the player has told the library's mark: changes from then on are seen.
  bool watching() const { return !mark_.isEmpty(); }
  // Tests shorten the waits.
  void setIntervals(int checkMs, int rebuildMs);

 private:
  enum class Rebuild { None, Playlists, Library };

  async::Task<void> check();
  bool mayAsk() const;

  QTimer timer_;
  int rebuildEveryMs_ = kRebuildEveryMs;
  bool asking_ = false;
  QString mark_;         // the library as the database holds it; empty before the first answer
  QString nextMark_;     // the library as the rebuild under way will hold it
  Rebuild due_ = Rebuild::None;
  bool rebuilding_ = false;
  QElapsedTimer sinceRebuild_;
};

}  // namespace db
