/*
 * Turns the record lists parseRecords() makes of a player's reply into queue pages, capability
 * words and client refusals. Each reader checks the first record's first field to know the reply,
 * and reads fields by position, a missing field reading as empty text.
 */
#include "api/StructuredAnswers.h"

#include "player/StructuredReply.h"

namespace api {
namespace {

std::optional<int> number(const QString& text) {
  bool ok = false;
  const int n = text.toInt(&ok);
  // Empty, non-numeric or negative text gives nothing, so a missing field never reads as position
  // 0.
  return ok && n >= 0 ? std::optional<int>(n) : std::nullopt;
}

}  // namespace

std::optional<QueuePage> parseQueue(const QString& reply) {
  const QList<QStringList> records = parseRecords(reply);
  if (records.isEmpty() || records.front().value(0) != QLatin1String("queue")) return std::nullopt;
  const QStringList& head = records.front();
  const std::optional<int> length = number(head.value(2));
  if (!length) return std::nullopt;
  QueuePage page{{head.value(1), *length, number(head.value(3))}, {}};
  for (qsizetype i = 1; i < records.size(); ++i) {
    const QStringList& r = records[i];
    const std::optional<int> position = number(r.value(1));
    // A record that is not a track or has no usable position is skipped; a bad duration only
    // leaves durationMs empty.
    if (r.value(0) != QLatin1String("track") || !position) continue;
    bool timed = false;
    const qint64 ms = r.value(6).toLongLong(&timed);
    page.entries.append({*position, r.value(2), r.value(3), r.value(4), r.value(5),
                         timed && ms >= 0 ? std::optional<qint64>(ms) : std::nullopt});
  }
  return page;
}

QJsonObject queueHeaderObject(const QueueHeader& header) {
  return {{"version", header.version},
          {"length", header.length},
          {"current", header.current ? QJsonValue(*header.current) : QJsonValue()}};
}

std::optional<ApiResponse> refusalOf(const PlayerReply& reply) {
  if (reply.unavailable) return unavailable(*reply.unavailable);
  // Checked after availability: a player that answered with nothing lacks the word.
  if (reply.text.isEmpty()) return error(501, QStringLiteral("The player cannot do this."));
  const QList<QStringList> records = parseRecords(reply.text);
  // Only a message as the first record refuses; any other text counts as done.
  if (!records.isEmpty() && records.front().value(0) == QLatin1String("message"))
    return error(409, records.front().value(1));
  return std::nullopt;
}

QStringList parseCapabilities(const QString& reply) {
  const QList<QStringList> records = parseRecords(reply);
  if (records.isEmpty() || records.front().value(0) != QLatin1String("capabilities")) return {};
  return records.front().mid(1);
}

}  // namespace api
