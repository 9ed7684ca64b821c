/*
 * Builds the API's player-state object from several player replies. playerState starts show,
 * state, currentSongId, a queue header read and the capabilities lookup before awaiting any of
 * them, then combines the answers. offeredWords keeps the last capabilities list in statics, keyed
 * by player folder, for ten seconds. Every field the player does not supply stays null. Track,
 * times, playlist and art are filled only when a track is showing and the status is not stopped.
 */
#include "api/StateAnswer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonValue>

#include "api/PlayerCalls.h"
#include "api/PlayerReplies.h"
#include "api/StructuredAnswers.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "player/PlayerFolder.h"

namespace api {
namespace {

QJsonValue textOrNull(const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

QJsonValue numberOrNull(const std::optional<int>& n) { return n ? QJsonValue(*n) : QJsonValue(); }

// The picture routes serve only these two names; the version changes with the file.
QJsonValue artUrl(const QString& artFile) {
  if (artFile != QLatin1String("wbfittemp.png") && artFile != QLatin1String("wbfittemp.jpg")) return {};
  const std::optional<QFileInfo> art = paths::albumArtFile(artFile);
  if (!art) return {};
  // The version is the file's modification time in milliseconds, then "-" and its size in bytes,
  // so a replaced picture gets a new URL.
  return "/" + artFile + "?v=" + QString::number(art->lastModified().toMSecsSinceEpoch()) + "-" +
         QString::number(art->size());
}

// What the player can do changes seldom (a desktop player that comes or goes): asked
// again after this long, or when another player is chosen.
constexpr qint64 kCapabilitiesKeptMs = 10'000;

QJsonObject trackObject(const NowPlaying& now, const QString& trackId) {
  return {{"id", textOrNull(trackId)}, {"title", now.title}, {"artist", now.artist},
          {"album", now.album},        {"genre", now.genre}, {"year", now.year}};
}

}  // namespace

async::Task<QStringList> offeredWords() {
  // These statics hold the player the list was asked of, the list itself and its age, and they are
  // shared by every call.
  static QString askedOf;
  static QStringList offered;
  static QElapsedTimer age;
  const QString player = playerFolder(modMain.player);
  // The list is reused only once an answer has set the timer, for the same player folder, while it
  // is under ten seconds old.
  if (age.isValid() && askedOf == player && age.elapsed() < kCapabilitiesKeptMs) co_return offered;
  const PlayerReply reply = co_await player::capabilities();
  // An unavailable player leaves the cache and timer untouched, so the next call asks again.
  // Before any answer this returns an empty list.
  if (reply.unavailable) co_return offered;  // what it last said, until it answers again
  offered = parseCapabilities(reply.text);
  askedOf = player;
  age.start();
  co_return offered;
}

async::Task<QJsonObject> playerState() {
  const player::Reply showing = player::show();
  const player::Reply telling = player::state();
  const player::Reply playingId = player::currentSongId();
  // A count of 0 asks for the queue header with no entries.
  const player::Reply queueing = player::queue(0, 0);
  const async::Task<QStringList> offering = offeredWords();
  const PlayerReply reply = co_await showing;
  const PlayerReply toldReply = co_await telling;
  const PlayerReply trackId = co_await playingId;
  const PlayerReply queueReply = co_await queueing;
  const QStringList offered = co_await offering;
  const std::optional<QueuePage> queue = parseQueue(queueReply.text);
  const std::optional<NowPlaying> now = parseNowPlaying(reply.text);
  const std::optional<PlayerStateReply> told = parseStateReply(toldReply.text);
  QString status = now ? QStringLiteral("playing") : QStringLiteral("stopped");
  // The transport from the state reply overrides the guess made from show, but only until the
  // check below.
  if (told) status = told->transport;
  // A player that says it plays but shows no track has nothing to describe.
  if (!now) status = QStringLiteral("stopped");
  // When the player does not answer, the message is its unavailable text. When a track is showing,
  // it is null. Otherwise it is show's reply text, or null when that is empty.
  const QJsonValue message = reply.unavailable ? QJsonValue(*reply.unavailable) : now ? QJsonValue() : textOrNull(reply.text);
  QJsonObject state{{"status", status},
                    {"track", QJsonValue()},
                    {"elapsed", QJsonValue()},
                    {"duration", QJsonValue()},
                    {"volume", told ? QJsonValue(told->volume) : QJsonValue()},
                    {"muted", told && told->muted ? QJsonValue(*told->muted) : QJsonValue()},
                    {"shuffle", told ? QJsonValue(told->shuffle) : QJsonValue()},
                    {"repeat", told ? QJsonValue(told->repeat) : QJsonValue()},
                    {"playlist", QJsonValue()},
                    {"art", QJsonValue()},
                    {"database", modMain.loadcomplete},
                    {"login", !modMain.password.isEmpty()},
                    {"message", message},
                    {"answering", !reply.unavailable},
                    {"queue", queue ? QJsonValue(queueHeaderObject(queue->header)) : QJsonValue()},
                    {"capabilities", QJsonArray::fromStringList(offered)}};
  if (!now || status == QLatin1String("stopped")) co_return state;
  const PlayTime time = parsePlayTime(now->time);
  // The track id from currentSongId becomes null in the track object when its reply is empty.
  state["track"] = trackObject(*now, trackId.text);
  state["elapsed"] = numberOrNull(time.elapsed);
  state["duration"] = numberOrNull(time.duration);
  // A queue edited into no playlist of the library names none.
  if (!now->playlistId.isEmpty() || !now->playlistName.isEmpty())
    state["playlist"] = QJsonObject{{"id", now->playlistId}, {"name", now->playlistName}};
  // art stays null unless the now-playing art file is one of the two served names and
  // paths::albumArtFile finds it.
  state["art"] = artUrl(now->artFile);
  co_return state;
}

}  // namespace api
