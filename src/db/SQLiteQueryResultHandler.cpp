/*
 * SQLiteQueryResultHandler passes each row to its reader. eachRow wraps a reader in a handler and
 * runs the statement on modMain.idb, and lastValue overwrites its result on each row, so the last
 * row wins.
 */
#include "db/SQLiteQueryResultHandler.h"

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"

bool SQLiteQueryResultHandler::HandleOneResult(const sqlite::Row& row) {
  read_(row);
  return false;
}

namespace db {

void eachRow(const QString& sql, const QVariantList& values, const SQLiteQueryResultHandler::Reader& read) {
  // Without a connection the reader is never called, so queryRows returns an empty list.
  if (!modMain.idb) {
    Status("Error: no database connection");
    return;
  }
  modMain.idb->SQLExecuteWithHandler(sql, std::make_shared<SQLiteQueryResultHandler>(read), values);
}

std::optional<QString> lastValue(const QString& sql, const QVariantList& values) {
  std::optional<QString> last;
  eachRow(sql, values, [&](const sqlite::Row& row) { last = row.text(0); });
  return last;
}

}  // namespace db
