// The play queue and seeking through the players' structured words: read a page of the
// queue, add to it, move, delete, clear, play an entry; move within the playing track.
#include <QJsonArray>
#include <limits>

#include "api/CommandAnswers.h"
#include "api/StructuredAnswers.h"
#include "api/TrackSources.h"

namespace api {
namespace {

// This is the count when none is given; the most a client may ask for is player::kQueueIdsPerCall.
constexpr int kDefaultQueueCount = 500;
// Positions have no bound of their own beyond the int range.
constexpr int kMaxPosition = std::numeric_limits<int>::max();

// The duration goes from milliseconds to whole seconds through wholeSeconds, and is null when the
// player gave none.
QJsonObject entryObject(const QueueEntry& entry) {
  return {{"position", entry.position},
          {"id", entry.id},
          {"title", entry.title},
          {"artist", entry.artist},
          {"album", entry.album},
          {"duration", entry.durationMs ? QJsonValue(wholeSeconds(*entry.durationMs)) : QJsonValue()}};
}

// A query parameter that is a whole number from min to max; its default when absent.
std::variant<int, ApiResponse> numberParameter(const http::Request& request, const char* key, int fallback, int min,
                                               int max) {
  // toInt fails on non-digits and on overflow, and both give the 400. For example, count=1001
  // gives "count must be a whole number from 0 to 1000."
  const std::optional<QString> text = request.parameter(QLatin1String(key));
  if (!text) return fallback;
  bool ok = false;
  const int n = text->toInt(&ok);
  if (!ok || n < min || n > max)
    return error(400, QString("%1 must be a whole number from %2 to %3.").arg(QLatin1String(key)).arg(min).arg(max));
  return n;
}

}  // namespace

Answer getQueue(const http::Request& request, const QString&) {
  // start is checked before count, so when both are bad, start's error is the one returned.
  const auto start = numberParameter(request, "start", 0, 0, kMaxPosition);
  if (const auto* refused = std::get_if<ApiResponse>(&start)) co_return *refused;
  const auto count = numberParameter(request, "count", kDefaultQueueCount, 0, player::kQueueIdsPerCall);
  if (const auto* refused = std::get_if<ApiResponse>(&count)) co_return *refused;
  const PlayerReply reply = co_await player::queue(std::get<int>(start), std::get<int>(count));
  // A refusal that refusalOf finds in the reply is returned as it is, before any parsing.
  if (std::optional<ApiResponse> refused = refusalOf(reply)) co_return *refused;
  const std::optional<QueuePage> page = parseQueue(reply.text);
  // A reply that does not parse as a queue is the player's failure, hence 502 rather than 400.
  if (!page) co_return error(502, QStringLiteral("The player's queue could not be read."));
  QJsonObject answer = queueHeaderObject(page->header);
  QJsonArray tracks;
  for (const QueueEntry& entry : page->entries) tracks.append(entryObject(entry));
  // start is echoed back so a client can tell where the page begins; count is not echoed.
  answer["start"] = std::get<int>(start);
  answer["tracks"] = tracks;
  co_return ok(answer);
}

Answer postQueueAdd(const QJsonObject& body) {
  const QJsonValue at = body.value("at");
  // at must be exactly one of the two strings; a missing or non-string at fails here.
  if (at != QJsonValue("next") && at != QJsonValue("end"))
    co_return error(400, QStringLiteral("at must be \"next\" or \"end\"."));
  // at is removed so that trackIdsOf sees only the fields that name the tracks.
  QJsonObject source = body;
  source.remove("at");
  const std::variant<QStringList, ApiResponse> named = co_await trackIdsOf(source);
  if (const auto* refused = std::get_if<ApiResponse>(&named)) co_return *refused;
  const QString where = at.toString();
  const QStringList ids = std::get<QStringList>(named);
  // A refusal from adding is returned as it is; otherwise the answer is the player state after the
  // add.
  const std::optional<ApiResponse> refused = co_await addToQueue(where, ids);
  if (refused) co_return *refused;
  const ApiResponse state = co_await stateNow();
  co_return state;
}

Answer postQueueMove(const QJsonObject& body) {
  const std::optional<int> from = wholeNumber(body.value("from"), 0, kMaxPosition);
  const std::optional<int> to = wholeNumber(body.value("to"), 0, kMaxPosition);
  // Bad input is answered at once through async::ready, and the player is never asked.
  if (!from || !to) return async::ready(error(400, QStringLiteral("from and to must be positions in the queue.")));
  return stateAfterWord(player::queueMove(*from, *to));
}

Answer postQueueDelete(const QJsonObject& body) {
  const QJsonArray given = body.value("positions").toArray();
  QList<int> positions;
  for (const QJsonValue& value : given) {
    const std::optional<int> position = wholeNumber(value, 0, kMaxPosition);
    // The loop stops at the first value that is not a position. The size comparison below then
    // turns that into a 400; for example, [0, -1, 2] keeps 1 of 3.
    if (!position) break;
    positions << *position;
  }
  // The list is also refused when it is empty or holds more than kQueueIdsPerCall positions.
  if (positions.isEmpty() || positions.size() != given.size() || positions.size() > player::kQueueIdsPerCall)
    return async::ready(error(400, QStringLiteral("positions must be a list of positions in the queue.")));
  return stateAfterWord(player::queueDelete(positions));
}

Answer postQueueClear(const QJsonObject&) { return stateAfterWord(player::queueClear()); }

Answer postQueuePlay(const QJsonObject& body) {
  const std::optional<int> position = wholeNumber(body.value("position"), 0, kMaxPosition);
  if (!position) return async::ready(error(400, QStringLiteral("position must be a position in the queue.")));
  return stateAfterWord(player::playQueue(*position));
}

Answer postSeek(const QJsonObject& body) {
  const QJsonValue seconds = body.value("seconds");
  // A day is longer than any track.
  if (!seconds.isDouble() || seconds.toDouble() < 0 || seconds.toDouble() > 86'400)
    return async::ready(error(400, QStringLiteral("seconds must be a number from 0.")));
  // seek() sends the value with three decimals, so 12.34567 goes to the player as "12.346".
  return stateAfterWord(player::seek(seconds.toDouble()));
}

}  // namespace api
