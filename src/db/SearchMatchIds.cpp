/*
 * Hands out the ids an indexed search finds, a slice at a time, and counts them. indexedSearchIds
 * captures the database file's name, the field, the folded term and the current schema version in
 * a Search. IndexedSource copies that Search into each cursor it makes. Each IndexedCursor opens
 * its own connection on first use and, on each call to next, reads the ranks after the last one it
 * returned. A cursor yields nothing once the schema version differs from the captured one.
 * indexedSearchMatches runs the count statement on the caller's connection.
 */
#include "db/SearchMatchIds.h"

#include <sqlite3.h>

namespace db {
namespace {

// Tables dropped and made again (as the index is rebuilt) change the schema version.
qint64 schemaVersion(const sqlite::Connection& db) {
  sqlite::Statement statement(db, "pragma schema_version");
  sqlite::Statement::Scope scope(statement);
  return statement.step() ? statement.row().text(0).toLongLong() : -1;
}

struct Search {
  QString databasePath;
  SearchField field;
  QString foldedTerm;
  qint64 schemaVersion;
};

class IndexedCursor : public TrackIdCursor {
 public:
  explicit IndexedCursor(Search search) : search_(std::move(search)) {}

  QStringList next(qsizetype limit) override {
    QStringList ids;
    // Its own connection: the query connection may be closed or replaced meanwhile, and
    // a statement left open between slices would hold the file's read lock.
    if (!connection_) connection_ = open();
    // A version other than the one captured at creation means the index was rebuilt, so from then
    // on this returns an empty list. A connection that cannot be opened also gives an empty list,
    // and opening is tried again on the next call.
    if (!connection_ || schemaVersion(*connection_) != search_.schemaVersion) return ids;
    const SearchStatement after = indexedSearchIdsAfter(search_.field, search_.foldedTerm);
    sqlite::Statement statement(*connection_, after.sql);
    sqlite::Statement::Scope scope(statement);
    // The statement's own values come first, then the rank to start after and the slice's size, in
    // the order indexedSearchIdsAfter expects.
    int parameter = 1;
    for (const QVariant& value : after.values) statement.bind(parameter++, value);
    statement.bind(parameter++, lastRank_);
    statement.bind(parameter, qint64(limit));
    while (statement.step()) {
      // Column 0 is the rank and column 1 the TrackID. Keeping the last rank read lets the next
      // call resume right after this slice; lastRank_ starts at 0 for the first one.
      lastRank_ = statement.row().text(0).toLongLong();
      ids << statement.row().text(1);
    }
    return ids;
  }

 private:
  // Opened without create, so a file that has gone away gives no connection (the Error is caught)
  // rather than a new empty database.
  std::unique_ptr<sqlite::Connection> open() const {
    try {
      return std::make_unique<sqlite::Connection>(search_.databasePath, false);
    } catch (const sqlite::Error&) {
      return nullptr;
    }
  }

  Search search_;
  std::unique_ptr<sqlite::Connection> connection_;
  qint64 lastRank_ = 0;
};

class IndexedSource : public TrackIdSource {
 public:
  explicit IndexedSource(Search search) : search_(std::move(search)) {}
  // Each cursor gets its own copy of the Search, so cursors keep separate connections and
  // positions.
  std::unique_ptr<TrackIdCursor> cursor() const override { return std::make_unique<IndexedCursor>(search_); }

 private:
  Search search_;
};

}  // namespace

std::shared_ptr<const TrackIdSource> indexedSearchIds(const sqlite::Connection& db, SearchField field,
                                                      const QString& foldedTerm) {
  // sqlite3_db_filename names the main database's file so cursors can reopen it. The schema
  // version is read now, at creation, and fixes which index the ranks belong to.
  return std::make_shared<IndexedSource>(Search{QString::fromUtf8(sqlite3_db_filename(db.handle(), "main")),
                                                field, foldedTerm, schemaVersion(db)});
}

qsizetype indexedSearchMatches(const sqlite::Connection& db, SearchField field, const QString& foldedTerm) {
  const SearchStatement count = indexedSearchCount(field, foldedTerm);
  sqlite::Statement statement(db, count.sql);
  sqlite::Statement::Scope scope(statement);
  for (int i = 0; i < count.values.size(); ++i) statement.bind(i + 1, count.values[i]);
  // 0 when the count query gives no row.
  return statement.step() ? statement.row().text(0).toLongLong() : 0;
}

}  // namespace db
