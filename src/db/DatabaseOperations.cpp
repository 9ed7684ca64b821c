/*
 * Opens and closes the query connection held in modMain.idb, reporting each outcome through
 * Status, and starts full imports or playlist reloads through db::startImport.
 */
#include "db/DatabaseOperations.h"

#include <QFileInfo>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"
#include "db/DBLoad.h"
#include "db/PLUpdate.h"
#include "db/QueryConnection.h"

bool DBOpen() {
  // No connection opens while an import runs.
  if (db::importRunning()) {
    Status("The database is being rebuilt; it opens when the rebuild ends");
    return false;
  }
  if (!QFileInfo::exists(db::databasePath())) {
    Status("Error: No database file found.  Please reload");
    modMain.loadcomplete = false;
    return false;
  }
  return db::connectQueryDatabase([](const QString& line) { Status(line); });
}

bool DBClose() {
  if (!modMain.idb || !modMain.idb->isOpen()) {
    Status("Error closing database");
    return false;
  }
  modMain.idb->close();
  // With idb reset, a running results-playlist builder finds its connection replaced and skips its
  // database writes.
  modMain.idb.reset();
  modMain.loadcomplete = false;
  db::connectionChanged();
  Status("Database closed");
  return true;
}

bool DBLoad() { return db::startImport(std::make_shared<db::DBLoad>()); }

bool DBPLReload() { return db::startImport(std::make_shared<db::PLUpdate>()); }
