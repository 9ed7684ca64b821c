/*
 * Turns a structured reply into records of restored field values. A reply is split into lines,
 * skipping empty ones, each line into tab-separated fields, and each field is unescaped; the
 * "unreachable" reply is read through the same record split.
 */
#include "player/StructuredReply.h"

QString unescapeField(const QString& field) {
  if (!field.contains('\\')) return field;
  QString out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    const QChar c = field[i];
    // A backslash that ends the field has nothing to escape and is kept as it is, so "ab\" stays
    // "ab\".
    if (c != '\\' || i + 1 == field.size()) {
      out += c;
      continue;
    }
    const QChar next = field[++i];
    if (next == 't')
      out += '\t';
    else if (next == 'n')
      out += '\n';
    else if (next == 'r')
      out += '\r';
    else
      out += next;
  }
  return out;
}

QList<QStringList> parseRecords(const QString& reply) {
  QList<QStringList> records;
  for (const QString& line : reply.split('\n', Qt::SkipEmptyParts)) {
    QStringList fields;
    for (const QString& field : line.split('\t')) fields << unescapeField(field);
    records << fields;
  }
  return records;
}

std::optional<Unreachable> parseUnreachable(const QString& reply) {
  if (!reply.startsWith(QLatin1String("unreachable\t"))) return std::nullopt;
  const QList<QStringList> records = parseRecords(reply);
  // The reply must be exactly one record with at least the word and what was unreachable; value(2)
  // gives an empty reason when the third field is absent.
  if (records.size() != 1 || records.front().size() < 2) return std::nullopt;
  return Unreachable{records.front().value(1), records.front().value(2)};
}
