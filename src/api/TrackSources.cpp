/*
 * Resolves a command body to an ordered list of track ids and feeds them to the player's queue.
 * trackIdsOf() picks the one source key the body holds and checks its value; album and artist read
 * the track database, a playlist reads the database or the player as fromDatabase() decides, and a
 * search uses the database once modMain.loadcomplete is set. Failures come back as the variant's
 * ApiResponse. playInPlaceOfQueue() clears the queue, refills it through addToQueue() and starts
 * playing.
 */
#include "api/TrackSources.h"

#include <QJsonArray>
#include <algorithm>

#include "api/PlayerCalls.h"
#include "api/PlayerReplies.h"
#include "api/Playlists.h"
#include "api/SearchTerms.h"
#include "api/StructuredAnswers.h"
#include "app/ModMain.h"
#include "db/AlbumRows.h"
#include "db/LibraryRows.h"

namespace api {
namespace {

using Ids = std::variant<QStringList, ApiResponse>;

QStringList idsOf(const QList<db::TrackRow>& rows) {
  QStringList ids;
  for (const db::TrackRow& row : rows) ids << row.id;
  return ids;
}

ApiResponse needsDatabase() { return error(409, QStringLiteral("Albums and artists need the track database.")); }

async::Task<Ids> playlistIds(const QString& playlistId) {
  const std::optional<QString> name = co_await playlistNameOf(playlistId);
  if (!name) co_return error(404, QStringLiteral("No such playlist."));
  // A playlist kept in the database is read there in playlist order; any other is listed by the
  // player.
  if (fromDatabase(playlistId))
    co_return idsOf(db::playlistTrackRows(playlistId, -1, 0, db::PlaylistOrder::Playlist).rows);
  const PlayerReply reply = co_await player::showPlaylist(playlistId);
  QStringList ids;
  // A reply that does not parse as a listing gives an empty id list, not a refusal.
  for (const ListedTrack& track : parseListing(reply.text).value_or(Listing()).tracks) ids << track.trackId;
  co_return ids;
}

async::Task<Ids> searchIds(const QJsonValue& search) {
  const QJsonObject asked = search.toObject();
  const QJsonValue q = asked.value("q");
  const QJsonValue type = asked.value("type");
  if (!search.isObject() || !q.isString() || !(type.isUndefined() || type.isString()))
    co_return error(400, QStringLiteral("search must be {\"q\": text, \"type\": text}."));
  const auto read = readSearchTerms(q.toString(), type.isString() ? std::optional(type.toString()) : std::nullopt);
  if (const auto* refused = std::get_if<ApiResponse>(&read)) co_return *refused;
  const SearchTerms& terms = std::get<SearchTerms>(read);
  if (modMain.loadcomplete) co_return db::searchTrackIds(terms.field(), terms.q);
  const PlayerReply found = co_await player::search(terms.q, terms.playerField(), false);
  if (found.unavailable) co_return unavailable(*found.unavailable);
  QStringList ids;
  for (const ListedTrack& track : parseListing(found.text).value_or(Listing()).tracks) ids << track.trackId;
  co_return ids;
}

// Each id a text that is not empty.
std::optional<QStringList> textList(const QJsonValue& value) {
  if (!value.isArray() || value.toArray().isEmpty()) return std::nullopt;
  QStringList ids;
  for (const QJsonValue& id : value.toArray()) {
    // One empty or non-text entry refuses the whole list; duplicate ids are kept.
    if (!id.isString() || id.toString().isEmpty()) return std::nullopt;
    ids << id.toString();
  }
  return ids;
}

// The chunks of ids that one call takes each.
QList<QStringList> chunks(const QStringList& ids) {
  QList<QStringList> out;
  // If the limit were 100, 250 ids would make three calls of 100, 100 and 50; no ids make no call.
  for (qsizetype at = 0; at < ids.size(); at += player::kQueueIdsPerCall) out << ids.mid(at, player::kQueueIdsPerCall);
  return out;
}

}  // namespace

async::Task<Ids> trackIdsOf(const QJsonObject& body) {
  QStringList named;
  for (const char* key : kTrackSourceKeys)
    if (body.contains(QLatin1String(key))) named << QLatin1String(key);
  // A body naming none, or two such as track and album, is refused before any value is read.
  if (named.size() != 1)
    co_return error(400, QStringLiteral("Name the tracks with one of track, tracks, album, artist, playlist or search."));
  const QString key = named.front();
  const QJsonValue value = body.value(key);
  if (key == QLatin1String("search")) {
    // The awaited result is kept as its own statement before co_return, as Async.h asks of every
    // co_await.
    const Ids found = co_await searchIds(value);
    co_return found;
  }
  if (key == QLatin1String("tracks")) {
    const std::optional<QStringList> ids = textList(value);
    if (!ids) co_return error(400, QStringLiteral("tracks must be a list of track ids."));
    co_return *ids;
  }
  if (!value.isString() || value.toString().isEmpty()) co_return error(400, key + " must be an id.");
  const QString id = value.toString();
  if (key == QLatin1String("track")) co_return QStringList{id};
  if (key == QLatin1String("playlist")) {
    const Ids listed = co_await playlistIds(id);
    co_return listed;
  }
  // Only album and artist reach here, and both need the loaded database.
  if (!modMain.loadcomplete) co_return needsDatabase();
  if (key == QLatin1String("album")) {
    if (!db::albumRow(id)) co_return error(404, QStringLiteral("No such album."));
    co_return idsOf(db::albumTrackRows(id));
  }
  // The one key left is artist.
  if (!db::artistName(id)) co_return error(404, QStringLiteral("No such artist."));
  co_return idsOf(db::artistTrackRows(id, std::nullopt));
}

async::Task<std::optional<ApiResponse>> addToQueue(const QString& where, const QStringList& trackIds) {
  QList<QStringList> calls = chunks(trackIds);
  // Each "next" goes right after the one that plays: the last chunk first keeps the order.
  if (where == QLatin1String("next")) std::reverse(calls.begin(), calls.end());
  for (const QStringList& ids : calls) {
    const PlayerReply added = co_await player::queueAdd(where, ids);
    // The first refused call ends the adding; chunks added before it stay in the queue.
    if (std::optional<ApiResponse> refused = refusalOf(added)) co_return refused;
  }
  co_return std::nullopt;
}

async::Task<std::optional<ApiResponse>> playInPlaceOfQueue(const QStringList& trackIds, int position) {
  const PlayerReply cleared = co_await player::queueClear();
  // Each step stops at its refusal: a failed add leaves the queue cleared, and nothing is played.
  if (std::optional<ApiResponse> refused = refusalOf(cleared)) co_return refused;
  const QString end = QStringLiteral("end");
  const std::optional<ApiResponse> notAdded = co_await addToQueue(end, trackIds);
  if (notAdded) co_return notAdded;
  const PlayerReply played = co_await player::playQueue(position);
  co_return refusalOf(played);
}

}  // namespace api
