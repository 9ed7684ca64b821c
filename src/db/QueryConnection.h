#pragma once
// Opening the query connection, which page queries and the search-results playlist use.
#include <QString>
#include <functional>

namespace db {

// The database file, in the application data folder.
QString databasePath();

// Replaces modMain.idb by a new connection on the database file and sets
// modMain.loadcomplete to whether it opened, logging the outcome through log; then
// runs the connection hook. A file that is no track database (not SQLite's, damaged, or
// without the tables) is said so in one line and moved aside as
// "Quaverly.sdb.broken-<date>-<time>", so that the next import builds a new one.
bool connectQueryDatabase(const std::function<void(const QString&)>& log);

// Runs whenever the query connection has been opened, has failed to open or has been
// closed: the page templates offer the genre search only while the database is loaded,
// and the layer above rebuilds them here.
void setConnectionHook(std::function<void()> hook);
void connectionChanged();

}  // namespace db
