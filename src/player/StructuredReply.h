#pragma once
// The structured replies of the words beyond the original ones (docs/players.md): one
// record a line, fields separated by a tab, and in each value a backslash, a tab, a line
// feed and a carriage return written as \\, \t, \n and \r, so that no value can shift a
// field or a record.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The records of a reply, each split into its fields with their values restored. An
// empty reply has no records.
QList<QStringList> parseRecords(const QString& reply);
// One field's value restored; an unknown escape keeps its character.
QString unescapeField(const QString& field);

// "unreachable", what the player could not reach, and why.
struct Unreachable {
  QString what;    // as a user reads it: "MPD at 127.0.0.1:6600"
  QString reason;  // "Connection refused"
};
std::optional<Unreachable> parseUnreachable(const QString& reply);
