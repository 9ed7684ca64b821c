#pragma once
// The "Quaverly Search Results" playlist: after page 1 of a search has been sent, the
// player gets a playlist of all its matches and the database a copy of it, so that the
// playlist pages list it like any other.
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "app/CoopThread.h"
#include "app/TrackIds.h"
#include "player/PlayerChannel.h"

class BetterSQLiteDatabase;

// What a search page asks the results playlist to hold: every match's id in result order
// (or the search that reads them) and their number.
struct ResultPlaylist {
  TrackIds tracks;
  qsizetype count = 0;
};

class DoResultPL {
 public:
  // The longest a transaction of the builder stays open: meanwhile writers on other
  // connections (a playlist reload) find the database locked.
  static constexpr qint64 kCommitEveryMs = 1000;
  // The most rows a transaction of the builder changes: its commit writes them all at
  // once, and 25,000 took 28 ms.
  static constexpr qsizetype kRowsPerCommit = 4096;
  // How long the builder runs between turns of the event loop.
  static constexpr qint64 kSliceNs = 1'000'000;
  // Ids read from the search at a time: well within a slice.
  static constexpr qsizetype kIdsPerRead = 256;
  // The most tracks handed to the player at once: a served player takes each next one
  // without waiting for Quaverly.
  static constexpr qsizetype kTracksPerCall = 32;
  // The previous playlist's entries deleted at a time: deleting 16,000 of them at once
  // held the loop for 30 ms; this many take about a slice.
  static constexpr int kEntriesPerDelete = 512;

  // The builder for these tracks, a copy of the search's ids (or of the search that
  // reads them): a new search cannot change them mid-run.
  DoResultPL(TrackIds tracks, qsizetype count);

  // The thread body; the builder stays alive as long as its body runs.
  static coop::Task Run(std::shared_ptr<DoResultPL> self);
  // Finds the previous search-results playlist, whose rows then go with clearOldEntries().
  void DBQueryClearResults();
  // Deletes some of the previous search-results playlist's entries, then its own row;
  // true while entries may be left. A delete that fails is logged.
  bool clearOldEntries();

  // Tracks added so far, of trackCount().
  qsizetype added() const { return added_; }
  // Tracks handed to the player so far: a builder stopped while the player takes some
  // has handed them over, though their rows are not added.
  qsizetype handedToPlayer() const { return handed_; }
  qsizetype trackCount() const { return trackCount_; }
  // The player gave the new playlist its id.
  bool created() const { return created_; }
  // Commits the rows added so far, when a transaction holds them.
  void commit();
 private:
  // The query connection this builder started with, still open: the database half is
  // skipped once it has been closed or replaced (Load DB, reload, database off, Quit).
  std::shared_ptr<BetterSQLiteDatabase> connection() const;
  void execute(const QString& sql, const QVariantList& values) const;
  // Runs a delete of the previous results playlist's rows; the rows it deleted.
  int deleteOld(const QString& sql) const;
  // Opens a transaction on that connection (see commit()).
  void begin();
  // Counts rows changed in the transaction, and starts a new one when it is old or full.
  void rowsChanged(qsizetype rows);
  // The player's new, empty results playlist (logged), or empty when it gave none.
  async::Task<QString> createPlaylist();
  // Tracks into the player's playlist, then (addTracks) into the database's copy of it.
  static async::Task<QList<PlayerReply>> sendTracks(const QStringList& tracks);
  void addTracks(const QStringList& tracks, const QString& playlistId);
  void logAdded() const;

  TrackIds tracks_;
  qsizetype trackCount_;
  qsizetype added_ = 0;
  qsizetype handed_ = 0;
  QString oldResultsId_;
  bool created_ = false;
  bool inTransaction_ = false;
  QElapsedTimer transactionAge_;
  qsizetype rowsInTransaction_ = 0;
  std::weak_ptr<BetterSQLiteDatabase> idb_;
};

// Called when the response of a search page that asked for it has been sent: starts a
// builder for its tracks when the setting allows it. A builder still running stops at
// its next yield, with a log line.
void startResultPlaylist(ResultPlaylist tracks);

// Fills the search-results playlist with these tracks on a builder of its own, stopping
// one that still runs; finishes when the builder does (also when a newer search stops
// it), false when the player gave no playlist id.
async::Task<bool> fillResultPlaylistNow(const QStringList& trackIds);

// The most recently started builder while it runs.
QPointer<coop::Thread> ResultPL();
