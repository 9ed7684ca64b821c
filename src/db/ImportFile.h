#pragma once
// Where an import or a playlist reload writes: a new file beside the database, which
// replaces it only once complete and on the disk. A run that cannot write (a full disk)
// or fails in any other way leaves the previous database whole.
#include <QString>
#include <optional>

namespace db::importfile {

// "Quaverly.sdb.new" beside the database.
QString path();

// Removes what an earlier run left behind; false, with errno set, when it cannot.
bool clear();

// The reload's starting point: a copy of the database as it is now (taken while other
// connections may read or write it). Runs beside the event loop. Why it failed, or
// nothing.
std::optional<QString> copyDatabase();

// Forces the written file onto the disk. Runs beside the event loop. Why it failed, or
// nothing.
std::optional<QString> sync();

// Renames the written file over the database. No connection may still write the old
// one: its rollback journal would be taken for the new file's. Why it failed, or nothing.
std::optional<QString> replaceDatabase();

}  // namespace db::importfile
