#include "db/BetterSQLiteDatabase.h"

#include "app/ActivityLog.h"
#include "db/SQLiteQueryResultHandler.h"
#include "db/SearchFold.h"
#include "db/SearchIndex.h"

BetterSQLiteDatabase::BetterSQLiteDatabase(const QString& path)
    : sqlite::Connection(path, false), searchIndex_(db::searchIndexUsable(*this)) {
  db::registerSearchFold(handle(), "lower");
  // A search reads its matches' rows all over the file: mapped into memory they cost no
  // read call each. SQLite caps the size at what it was built to allow.
  exec("pragma mmap_size = 2147483648");
  // The search-results playlist is written here in transactions of up to a second, while
  // its builder reads the search's ids on a connection of their own. Dirty pages spilled
  // to the file mid-transaction would lock that reader out until the commit.
  exec("pragma cache_spill = off");
}

void BetterSQLiteDatabase::SetQueryResultHandler(std::shared_ptr<SQLiteQueryResultHandler> handler) {
  mQueryResultHandler = std::move(handler);
}

void BetterSQLiteDatabase::SQLExecuteWithHandler(const QString& sql,
                                                 std::shared_ptr<SQLiteQueryResultHandler> handler,
                                                 const QVariantList& values) {
  SetQueryResultHandler(std::move(handler));
  sqlite::Statement statement(*this, sql);
  sqlite::Statement::Scope scope(statement);
  for (int i = 0; i < values.size(); ++i) statement.bind(i + 1, values[i]);
  while (statement.step())
    if (QueryResult(statement.row())) break;
  if (!statement.ok()) Status("Error: " + lastError());
}

bool BetterSQLiteDatabase::QueryResult(const sqlite::Row& row) {
  return mQueryResultHandler ? mQueryResultHandler->HandleOneResult(row) : false;
}
