#pragma once
// Running a statement of the typed-row functions on the query connection, values bound.
#include <QString>
#include <QVariantList>
#include <optional>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "db/BetterSQLiteDatabase.h"

namespace db {

// Runs sql with values bound in order and hands each row to take; nothing without a
// query connection. A failure is logged as the page queries log theirs.
template <typename Take>
void eachRow(const QString& sql, const QVariantList& values, Take take) {
  if (!modMain.idb) return;
  sqlite::Statement statement(*modMain.idb, sql);
  sqlite::Statement::Scope scope(statement);
  for (int i = 0; i < values.size(); ++i) statement.bind(i + 1, values[i]);
  while (statement.step()) take(statement.row());
  if (!statement.ok()) Status("Error: " + modMain.idb->lastError());
}

// The first row's first column, or nothing when there is no row.
std::optional<QString> firstText(const QString& sql, const QVariantList& values);
// The first row's first column as a number, 0 without a row.
qsizetype count(const QString& sql, const QVariantList& values);
QString limitClause(qsizetype limit, qsizetype offset);

}  // namespace db
