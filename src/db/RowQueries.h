#pragma once
// Running a statement of the typed-row functions on the query connection, values bound.
#include <QString>
#include <QVariantList>
#include <optional>

#include "db/LibraryRows.h"
#include "db/SQLiteQueryResultHandler.h"

namespace db {

// The first row's first column, or nothing when there is no row.
std::optional<QString> firstText(const QString& sql, const QVariantList& values);
// The first row's first column as a number, 0 without a row.
qsizetype count(const QString& sql, const QVariantList& values);

}  // namespace db
