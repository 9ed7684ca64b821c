#pragma once
// Searching ignores letter case and accents: both the stored text (through the query
// connection's own lower()) and the search term are folded the same way.
#include <QString>

struct sqlite3;

namespace db {

// Lower-cases every letter and drops accents: "CAFÉ" and "café" both become "cafe".
QString searchFold(const QString& text);

// Makes searchFold the SQL function `name` of this connection; the query connection
// registers it as lower(), the import as searchfold() to fill the search index.
void registerSearchFold(sqlite3* connection, const char* name);

}  // namespace db
