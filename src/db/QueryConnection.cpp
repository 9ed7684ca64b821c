#include "db/QueryConnection.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "app/ModMain.h"
#include "app/Paths.h"
#include "db/BetterSQLiteDatabase.h"

namespace db {
namespace {

// What reading the file's schema found: a track database, a file that is none (and
// why), or a file SQLite could not read for another reason (locked, unreadable), which
// is left where it is.
struct SchemaCheck {
  enum { Usable, NotADatabase, Unreadable } verdict;
  QString why;
};

// Reading the schema costs a page or two, so it is done at every open.
SchemaCheck checkSchema(const QString& path) {
  try {
    const sqlite::Connection file(path, false);
    sqlite::Statement tables(file, "select count(*) from sqlite_master where type = 'table' and name = ?");
    for (const char* table : {"Tracks", "PlayLists", "PlayListTracks", "Genres", "Artists"}) {
      sqlite::Statement::Scope scope(tables);
      tables.bind(1, QString::fromLatin1(table));
      if (!tables.step()) {
        const int code = sqlite3_errcode(file.handle()) & 0xff;
        const bool broken = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
        return {broken ? SchemaCheck::NotADatabase : SchemaCheck::Unreadable, file.lastError()};
      }
      if (tables.row().text(0) == QLatin1String("0"))
        return {SchemaCheck::NotADatabase, "no such table: " + QString::fromLatin1(table)};
    }
  } catch (const sqlite::Error& e) {
    return {SchemaCheck::Unreadable, e.message()};
  }
  return {SchemaCheck::Usable, {}};
}

// Moves the file out of the way of the next import, keeping it for whoever wants to look.
void moveAside(const QString& why, const std::function<void(const QString&)>& log) {
  const QString name = QFileInfo(databasePath()).fileName();
  const QString aside =
      name + ".broken-" + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
  const QString line = "Error: " + name + " is not a database (" + why + ").  ";
  if (QFile::rename(databasePath(), paths::dataFile(aside)))
    log(line + "Moved aside as " + aside + "; the next import builds a new one");
  else
    log(line + "It could not be moved aside; the next import replaces it");
}

}  // namespace

QString databasePath() { return paths::dataFile(QStringLiteral("Quaverly.sdb")); }

bool connectQueryDatabase(const std::function<void(const QString&)>& log) {
  modMain.idb.reset();
  modMain.loadcomplete = false;
  const SchemaCheck schema = checkSchema(databasePath());
  if (schema.verdict == SchemaCheck::NotADatabase) moveAside(schema.why, log);
  if (schema.verdict == SchemaCheck::Usable) {
    try {
      modMain.idb = std::make_shared<BetterSQLiteDatabase>(databasePath());
      log("Connected to database OK.");
      log("Database searches are available");
      modMain.loadcomplete = true;
    } catch (const sqlite::Error&) {
    }
  }
  if (!modMain.loadcomplete) {
    if (schema.verdict != SchemaCheck::NotADatabase) log("Error: Could not connect to database");
    log("Database searches not available");
  }
  connectionChanged();
  return modMain.loadcomplete;
}

namespace {

std::function<void()>& connectionHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void setConnectionHook(std::function<void()> hook) { connectionHook() = std::move(hook); }

void connectionChanged() {
  if (connectionHook()) connectionHook()();
}

}  // namespace db
