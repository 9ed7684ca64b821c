#include "api/StateAnswer.h"

#include <QFileInfo>
#include <QJsonValue>

#include "api/PlayerCalls.h"
#include "api/PlayerReplies.h"
#include "app/ModMain.h"
#include "app/Paths.h"

namespace api {
namespace {

QJsonValue textOrNull(const QString& text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

QJsonValue numberOrNull(const std::optional<int>& n) { return n ? QJsonValue(*n) : QJsonValue(); }

// The picture routes serve only these two names; the version changes with the file.
QJsonValue artUrl(const QString& artFile) {
  if (artFile != QLatin1String("wbfittemp.png") && artFile != QLatin1String("wbfittemp.jpg")) return {};
  const std::optional<QFileInfo> art = paths::albumArtFile(artFile);
  if (!art) return {};
  return "/" + artFile + "?v=" + QString::number(art->lastModified().toMSecsSinceEpoch()) + "-" +
         QString::number(art->size());
}

QJsonObject trackObject(const NowPlaying& now, const QString& trackId) {
  return {{"id", textOrNull(trackId)}, {"title", now.title}, {"artist", now.artist},
          {"album", now.album},        {"genre", now.genre}, {"year", now.year}};
}

}  // namespace

async::Task<QJsonObject> playerState() {
  const player::Reply showing = player::show();
  const player::Reply telling = player::state();
  const player::Reply playingId = player::currentSongId();
  const PlayerReply reply = co_await showing;
  const PlayerReply toldReply = co_await telling;
  const PlayerReply trackId = co_await playingId;
  const std::optional<NowPlaying> now = parseNowPlaying(reply.text);
  const std::optional<PlayerStateReply> told = parseStateReply(toldReply.text);
  QString status = now ? QStringLiteral("playing") : QStringLiteral("stopped");
  if (told) status = told->transport;
  // A player that says it plays but shows no track has nothing to describe.
  if (!now) status = QStringLiteral("stopped");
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
                    {"message", message}};
  if (!now || status == QLatin1String("stopped")) co_return state;
  const PlayTime time = parsePlayTime(now->time);
  state["track"] = trackObject(*now, trackId.text);
  state["elapsed"] = numberOrNull(time.elapsed);
  state["duration"] = numberOrNull(time.duration);
  state["playlist"] = QJsonObject{{"id", now->playlistId}, {"name", now->playlistName}};
  state["art"] = artUrl(now->artFile);
  co_return state;
}

}  // namespace api
