#include "db/DoResultPL.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QThreadPool>
#include <algorithm>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"
#include "db/SQLiteQueryResultHandler.h"
#include "player/Scripts.h"

namespace {

QPointer<coop::Thread>& latestBuilder() {
  static QPointer<coop::Thread> thread;
  return thread;
}

std::weak_ptr<DoResultPL>& latestJob() {
  static std::weak_ptr<DoResultPL> job;
  return job;
}

// Only one builder runs: the one still running stops at its next yield, its rows left
// for the new one to replace.
void stopRunningBuilder() {
  coop::Thread* thread = latestBuilder();
  if (!thread || thread->isFinished() || thread->isCancelled()) return;
  thread->cancel();
  if (const std::shared_ptr<DoResultPL> job = latestJob().lock()) {
    job->commit();
    status("Stopped the Quaverly Search Results playlist at " + QString::number(job->handedToPlayer()) + " of " +
               QString::number(job->trackCount()) + " results: a newer search replaces it",
           true);
  }
}

// Writes what has been committed to the file out to the disk, on a worker thread.
void syncInBackground(const QByteArray& path) {
  QThreadPool::globalInstance()->start([path] {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::fdatasync(fd);
    ::close(fd);
  });
}

}  // namespace

DoResultPL::DoResultPL(TrackIds tracks, qsizetype count)
    : tracks_(std::move(tracks)), trackCount_(count), idb_(modMain.idb) {}

std::shared_ptr<BetterSQLiteDatabase> DoResultPL::connection() const {
  std::shared_ptr<BetterSQLiteDatabase> started = idb_.lock();
  if (!started || started != modMain.idb || !started->isOpen()) return nullptr;
  return started;
}

void DoResultPL::execute(const QString& sql, const QVariantList& values) const {
  const std::shared_ptr<BetterSQLiteDatabase> idb = connection();
  if (!idb) return;
  sqlite::Statement statement(*idb, sql);
  sqlite::Statement::Scope scope(statement);
  for (int i = 0; i < values.size(); ++i) statement.bind(i + 1, values[i]);
  statement.step();
}

void DoResultPL::DBQueryClearResults() {
  const std::shared_ptr<BetterSQLiteDatabase> idb = connection();
  if (!idb) return;
  // With several such rows, the last one's.
  oldResultsId_.clear();
  idb->SQLExecuteWithHandler(
      "SELECT playlists.playlistid FROM playlists WHERE playlists.name = 'Quaverly Search Results'",
      std::make_shared<SQLiteQueryResultHandler>([this](const sqlite::Row& row) { oldResultsId_ = row.text(0); }));
}

bool DoResultPL::clearOldEntries() {
  if (oldResultsId_.isEmpty()) return false;
  const int deleted = deleteOld("delete from PlayListTracks where rowid in (select rowid from PlayListTracks "
                                "where PlayListID =? limit " + QString::number(kEntriesPerDelete) + ")");
  rowsChanged(deleted);
  if (deleted == kEntriesPerDelete) return true;
  // The playlist's row goes last: a builder stopped while the entries go leaves it for
  // the next builder to find, with what is left of its entries.
  deleteOld("delete from PlayLists where PlayListID =?");
  oldResultsId_.clear();
  return false;
}

int DoResultPL::deleteOld(const QString& sql) const {
  const std::shared_ptr<BetterSQLiteDatabase> idb = connection();
  if (!idb) return 0;
  sqlite::Statement statement(*idb, sql);
  sqlite::Statement::Scope scope(statement);
  statement.bind(1, oldResultsId_);
  statement.step();
  if (statement.ok()) return idb->changes();
  Status("Error deleting Quaverly Search Results: " + idb->lastError());
  return 0;
}

void DoResultPL::begin() {
  const std::shared_ptr<BetterSQLiteDatabase> idb = connection();
  // A commit that waits for the disk (four syncs, 5 to 50 ms) held up every request
  // meanwhile: the builder's commits do not wait, and commit() has each one synced beside
  // the event loop. Only a crash of the machine within those milliseconds can damage the
  // file, which holds nothing that the next import does not build anew.
  if (idb && !inTransaction_ && idb->exec(QStringLiteral("pragma synchronous = off")) &&
      idb->exec(QStringLiteral("BEGIN"))) {
    inTransaction_ = true;
    transactionAge_.start();
    rowsInTransaction_ = 0;
  }
}

void DoResultPL::rowsChanged(qsizetype rows) {
  rowsInTransaction_ += rows;
  const bool full = rowsInTransaction_ >= kRowsPerCommit;
  if (inTransaction_ && (full || transactionAge_.elapsed() > kCommitEveryMs)) {
    commit();
    begin();
  }
}

void DoResultPL::commit() {
  if (!inTransaction_) return;
  inTransaction_ = false;
  // A connection closed or replaced meanwhile has already rolled back what it held.
  const std::shared_ptr<BetterSQLiteDatabase> idb = connection();
  if (!idb) return;
  if (idb->exec(QStringLiteral("COMMIT"))) syncInBackground(QByteArray(sqlite3_db_filename(idb->handle(), "main")));
  idb->exec(QStringLiteral("pragma synchronous = full"));
}

async::Task<QString> DoResultPL::createPlaylist() {
  const QVariantList create{"createplaylist", "x"};
  const PlayerReply created = co_await qvresults(create);
  const QString id = created.text;
  if (id.isEmpty())
    status("Could not create Quaverly Search Results playlist: the player gave no ID", true);
  else
    status("Quaverly Search Results playlist created with ID:" + id, true);
  co_return id;
}

async::Task<QList<PlayerReply>> DoResultPL::sendTracks(const QStringList& tracks) {
  QList<QVariantList> calls;
  for (const QString& track : tracks) calls.append(QVariantList{"addtoplaylist", track});
  return qvresultsEach(calls);
}

void DoResultPL::addTracks(const QStringList& tracks, const QString& playlistId) {
  for (const QString& track : tracks) {
    execute("Insert into PlayListTracks (TrackID,PlayListID) Values  (?,?)", {track, playlistId});
    ++added_;
  }
  rowsChanged(tracks.size());
}

void DoResultPL::logAdded() const {
  status("Added " + QString::number(added_) + " results to Quaverly Search Results playlist", true);
}

coop::Task DoResultPL::Run(std::shared_ptr<DoResultPL> self) {
  DoResultPL& job = *self;
  const QString id = co_await coop::wait(job.createPlaylist());
  if (id.isEmpty()) co_return;
  job.created_ = true;
  // The rows go in transactions of up to kCommitEveryMs and kRowsPerCommit: a commit
  // waits for the disk (tens of milliseconds), which once per track made a build take
  // minutes and once per turn of the loop would hold up every page meanwhile. A newer
  // search that stops this builder commits what it added (stopRunningBuilder).
  job.begin();
  job.DBQueryClearResults();
  while (job.clearOldEntries()) co_await coop::nextTurn();
  co_await coop::nextTurn();
  job.execute("Insert into PlayLists (Name,PlayListID) Values  ('Quaverly Search Results',?)", {id});
  QElapsedTimer slice;
  slice.start();
  const std::unique_ptr<TrackIdCursor> ids = job.tracks_.cursor();
  qsizetype batch = 1;
  while (job.added_ < job.trackCount_) {
    const QStringList read = ids->next(std::min(kIdsPerRead, job.trackCount_ - job.added_));
    // Fewer than counted: the library was imported or reloaded meanwhile.
    if (read.isEmpty()) break;
    for (qsizetype from = 0; from < read.size();) {
      const QStringList tracks = read.mid(from, batch);
      from += tracks.size();
      QElapsedTimer took;
      took.start();
      job.handed_ += tracks.size();
      co_await coop::wait(job.sendTracks(tracks));
      job.addTracks(tracks, id);
      // As many tracks at once as the player answers within half a slice: dozens for a
      // served player, one for a player whose scripts run one process per call.
      batch = took.nsecsElapsed() < kSliceNs / 2 ? std::min(batch * 2, kTracksPerCall)
                                                 : std::max<qsizetype>(batch / 2, 1);
      // Short slices: a page takes several turns of the loop (connect, read, send, close),
      // and each of them waits for the slice that is running.
      if (slice.nsecsElapsed() > kSliceNs) {
        co_await coop::nextTurn();
        slice.restart();
      }
    }
  }
  job.commit();
  job.logAdded();
}

namespace {

// Runs the builder on its own cooperative thread, as the only one.
coop::Thread* startBuilder(std::shared_ptr<DoResultPL> builder) {
  latestJob() = builder;
  latestBuilder() = coop::startDetached(DoResultPL::Run(std::move(builder)));
  return latestBuilder();
}

}  // namespace

void startResultPlaylist(ResultPlaylist tracks) {
  if (modMain.blNoQVSR) return;
  stopRunningBuilder();
  auto builder = std::make_shared<DoResultPL>(std::move(tracks.tracks), tracks.count);
  status("Creating Quaverly Search Results playlist", true);
  startBuilder(std::move(builder));
}

async::Task<bool> fillResultPlaylistNow(const QStringList& trackIds) {
  stopRunningBuilder();
  TrackIds tracks;
  for (const QString& id : trackIds) tracks.append(id);
  auto builder = std::make_shared<DoResultPL>(std::move(tracks), trackIds.size());
  const async::Resolver<bool> built;
  coop::Thread* thread = startBuilder(builder);
  QObject::connect(thread, &coop::Thread::finished, [built, builder] { built.finish(builder->created()); });
  return built.task();
}

QPointer<coop::Thread> ResultPL() { return latestBuilder(); }
