#pragma once
// The statements that the full import and the playlist reload both run.
#include <vector>

#include "db/LibraryImport.h"

namespace db::schema {

ImportStep createPlayListsTable(const QString& success);
ImportStep createPlayListTracksTable(const QString& success);
ImportStep beginTransaction(const QString& before);
// Where the library is walked, inside the transaction.
ImportStep walkLibrary();
ImportStep commitTransaction(const QString& success);
// The five playlist indexes; `before` is logged ahead of the first.
std::vector<ImportStep> playlistIndexes(const QString& before);

// Beside the schema's tables, which they leave as they are, and without log lines of
// their own: each playlist entry's place in its playlist (EntryOrder), and its index.
ImportStep createEntryOrderTable();
ImportStep indexEntryOrder();

}  // namespace db::schema
