// The API's commands: each checks its body, makes the player calls the pages make, and
// answers the state after them.
#include <cmath>

#include "api/Calls.h"
#include "api/PlayerCalls.h"
#include "api/PlayerReplies.h"
#include "api/Playlists.h"
#include "api/SearchTerms.h"
#include "api/StateAnswer.h"
#include "app/ModMain.h"
#include "db/DoResultPL.h"
#include "db/LibraryRows.h"

namespace api {
namespace {

ApiResponse stateNow() { return ok(playerState()); }

ApiResponse after(void (*action)()) {
  action();
  return stateNow();
}

std::optional<QString> textField(const QJsonObject& body, const char* key) {
  const QJsonValue value = body.value(QLatin1String(key));
  return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

}  // namespace

ApiResponse postPlayPause(const QJsonObject&) { return after(player::playPause); }
ApiResponse postNext(const QJsonObject&) { return after([] { player::next(); }); }
ApiResponse postPrevious(const QJsonObject&) { return after([] { player::previous(); }); }
ApiResponse postMute(const QJsonObject&) { return after(player::mute); }

ApiResponse postVolume(const QJsonObject& body) {
  const QJsonValue step = body.value("step");
  const QJsonValue level = body.value("level");
  if (!step.isUndefined() && level.isUndefined()) {
    if (step == QJsonValue("up")) return after(player::volumeUp);
    if (step == QJsonValue("down")) return after(player::volumeDown);
    return error(400, QStringLiteral("step must be \"up\" or \"down\"."));
  }
  if (!level.isUndefined() && step.isUndefined()) {
    const double value = level.toDouble(-1);
    if (!level.isDouble() || value != std::floor(value) || value < 0 || value > 100)
      return error(400, QStringLiteral("level must be a whole number from 0 to 100."));
    player::setVolume(int(value));
    return stateNow();
  }
  return error(400, QStringLiteral("Give either step (\"up\" or \"down\") or level (0 to 100)."));
}

ApiResponse postShuffle(const QJsonObject& body) {
  const QJsonValue on = body.value("on");
  if (!on.isBool()) return error(400, QStringLiteral("on must be true or false."));
  player::shuffle(on.toBool());
  return stateNow();
}

ApiResponse postRepeat(const QJsonObject& body) {
  const std::optional<QString> mode = textField(body, "mode");
  if (!mode || !QStringList{"off", "all", "one"}.contains(*mode))
    return error(400, QStringLiteral("mode must be \"off\", \"all\" or \"one\"."));
  player::repeat(*mode);
  return stateNow();
}

ApiResponse postPlay(const QJsonObject& body) {
  const std::optional<QString> playlist = textField(body, "playlist");
  if (!playlist || playlist->isEmpty()) return error(400, QStringLiteral("playlist must be a playlist's id."));
  const std::optional<QString> track = textField(body, "track");
  if (body.contains("track") && (!track || track->isEmpty()))
    return error(400, QStringLiteral("track must be a track's id."));
  if (!playlistNameOf(*playlist)) return error(404, QStringLiteral("No such playlist."));
  if (track)
    player::playSong(*playlist, *track);
  else
    player::playPlaylist(*playlist);
  return stateNow();
}

ApiResponse postPlayResults(const QJsonObject& body) {
  const QJsonValue q = body.value("q");
  const QJsonValue type = body.value("type");
  if (!q.isString() || !(type.isUndefined() || type.isString()))
    return error(400, QStringLiteral("q and type must be texts."));
  const auto read = readSearchTerms(q.toString(), type.isString() ? std::optional(type.toString()) : std::nullopt);
  if (const auto* refused = std::get_if<ApiResponse>(&read)) return *refused;
  const SearchTerms& terms = std::get<SearchTerms>(read);
  if (modMain.loadcomplete) {
    const QStringList ids = db::searchTrackIds(terms.field(), terms.q);
    // Nothing found: nothing to play, the player carries on.
    if (ids.isEmpty() || !fillResultPlaylistNow(ids)) return stateNow();
  } else if (parseListing(player::search(terms.q, terms.playerField(), true)).value_or(Listing()).tracks.isEmpty()) {
    return stateNow();
  }
  player::playResults();
  return stateNow();
}

}  // namespace api
