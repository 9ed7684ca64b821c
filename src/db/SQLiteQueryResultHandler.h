#pragma once
// Hands each result row of one query, the moment the database delivers it, to a reader
// that takes it as a typed row: the database renders nothing, pages and the API read the
// same rows.
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

namespace sqlite { class Row; }

class SQLiteQueryResultHandler {
 public:
  using Reader = std::function<void(const sqlite::Row&)>;

  explicit SQLiteQueryResultHandler(Reader read) : read_(std::move(read)) {}

  // Reads one row; returns false so that every row of the result is delivered.
  bool HandleOneResult(const sqlite::Row& row);

 private:
  Reader read_;
};

namespace db {

// Runs sql on the query connection with values bound in order, handing each row to read.
// A rejected statement logs "Error: " + the connection's message; without a connection
// the line is "Error: no database connection".
void eachRow(const QString& sql, const QVariantList& values, const SQLiteQueryResultHandler::Reader& read);

// Every row of the result, each read by read.
template <typename Row>
QList<Row> queryRows(const QString& sql, const QVariantList& values, Row (*read)(const sqlite::Row&)) {
  QList<Row> rows;
  eachRow(sql, values, [&](const sqlite::Row& row) { rows.append(read(row)); });
  return rows;
}

// The first column of the last row, or nothing without rows: where a lookup may match
// several rows, the last one counts.
std::optional<QString> lastValue(const QString& sql, const QVariantList& values = {});

}  // namespace db
