// The API's commands: each checks its body, makes the player calls the pages make (or
// the structured words the app needs), and answers the state after them.
#include <cmath>
#include <limits>

#include "api/CommandAnswers.h"
#include "api/PlayerReplies.h"
#include "api/Playlists.h"
#include "api/SearchTerms.h"
#include "api/StateAnswer.h"
#include "api/StructuredAnswers.h"
#include "api/TrackSources.h"
#include "app/ModMain.h"
#include "db/DoResultPL.h"
#include "db/LibraryRows.h"

namespace api {

Answer stateNow() {
  // Wraps the player's state document in a 200.
  const QJsonObject state = co_await playerState();
  co_return ok(state);
}

Answer stateAfter(player::Reply command) {
  // Only unavailability counts as failure. The command's own reply text is dropped, and the state
  // is read again after it.
  const PlayerReply done = co_await command;
  if (done.unavailable) co_return unavailable(*done.unavailable);
  const ApiResponse state = co_await stateNow();
  co_return state;
}

Answer stateAfterWord(player::Reply word) {
  // Unlike stateAfter, refusalOf judges the whole reply, so a structured word's own refusal is
  // answered in place of the state.
  const PlayerReply done = co_await word;
  if (std::optional<ApiResponse> refused = refusalOf(done)) co_return *refused;
  const ApiResponse state = co_await stateNow();
  co_return state;
}

std::optional<int> wholeNumber(const QJsonValue& value, int min, int max) {
  // JSON numbers all arrive as doubles: 3.0 gives 3, while 3.5, "3" or a value out of range give
  // nothing. The -1 fallback is never returned, because isDouble is checked too.
  const double n = value.toDouble(-1);
  if (!value.isDouble() || n != std::floor(n) || n < min || n > max) return std::nullopt;
  return int(n);
}

namespace {

// A command of the original words: 503 rather than the state while the player is not
// answering.
Answer after(player::Reply command) { return stateAfter(std::move(command)); }

std::optional<QString> textField(const QJsonObject& body, const char* key) {
  const QJsonValue value = body.value(QLatin1String(key));
  // An empty string still counts as present; an absent, null or non-string field gives nothing.
  return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

}  // namespace

// These commands take no fields and ignore their body.
Answer postPlayPause(const QJsonObject&) { return after(player::playPause()); }
Answer postNext(const QJsonObject&) { return after(player::next()); }
Answer postPrevious(const QJsonObject&) { return after(player::previous()); }
Answer postMute(const QJsonObject&) { return after(player::mute()); }

Answer postVolume(const QJsonObject& body) {
  const QJsonValue step = body.value("step");
  const QJsonValue level = body.value("level");
  // Exactly one of step or level must be given; both or neither fall through to the last error.
  if (!step.isUndefined() && level.isUndefined()) {
    if (step == QJsonValue("up")) return after(player::volumeUp());
    if (step == QJsonValue("down")) return after(player::volumeDown());
    return async::ready(error(400, QStringLiteral("step must be \"up\" or \"down\".")));
  }
  if (!level.isUndefined() && step.isUndefined()) {
    const std::optional<int> value = wholeNumber(level, 0, 100);
    if (!value) return async::ready(error(400, QStringLiteral("level must be a whole number from 0 to 100.")));
    return after(player::setVolume(*value));
  }
  return async::ready(error(400, QStringLiteral("Give either step (\"up\" or \"down\") or level (0 to 100).")));
}

Answer postShuffle(const QJsonObject& body) {
  const QJsonValue on = body.value("on");
  // Only a JSON true or false is taken; 1 or "true" are refused.
  if (!on.isBool()) return async::ready(error(400, QStringLiteral("on must be true or false.")));
  return after(player::shuffle(on.toBool()));
}

Answer postRepeat(const QJsonObject& body) {
  const std::optional<QString> mode = textField(body, "mode");
  // The mode is matched case-sensitively, so "Off" is refused.
  if (!mode || !QStringList{"off", "all", "one"}.contains(*mode))
    return async::ready(error(400, QStringLiteral("mode must be \"off\", \"all\" or \"one\".")));
  return after(player::repeat(*mode));
}

namespace {

// A track played beside the queue: playtrack, or within the library's playlist when the
// player lacks that word and the track database names the library.
Answer playTrack(const QString& trackId) {
  const PlayerReply played = co_await player::playTrack(trackId);
  // Any reply text, or unavailability, goes through stateAfterWord. Only an empty reply from an
  // answering player falls back to the library playlist.
  if (!played.text.isEmpty() || played.unavailable) {
    const ApiResponse answered = co_await stateAfterWord(async::ready(played));
    co_return answered;
  }
  // The library playlist's id comes from the track database only once it has loaded; otherwise the
  // empty id leads to 501.
  const QString library = modMain.loadcomplete ? db::libraryPlaylistRowId() : QString();
  if (library.isEmpty()) co_return error(501, QStringLiteral("The player cannot play a track on its own."));
  // Played through playSong in the library playlist, so only unavailability refuses it.
  const ApiResponse answered = co_await after(player::playSong(library, trackId));
  co_return answered;
}

// Tracks played in place of the queue from the given position (the first by default).
// Nothing to play: the player carries on as it was.
Answer playTracks(const QJsonObject& body) {
  const std::variant<QStringList, ApiResponse> named = co_await trackIdsOf(body);
  if (const auto* refused = std::get_if<ApiResponse>(&named)) co_return *refused;
  const QStringList& ids = std::get<QStringList>(named);
  const QJsonValue from = body.value("position");
  const std::optional<int> position =
      from.isUndefined() ? std::optional<int>(0) : wholeNumber(from, 0, std::numeric_limits<int>::max());
  if (!position) co_return error(400, QStringLiteral("position must be a whole number from 0."));
  // With 3 ids, position 2 plays the third and 3 is refused. An empty list skips this check, so
  // any position only answers the state.
  if (!ids.isEmpty() && *position >= ids.size())
    co_return error(400, "position must be less than " + QString::number(ids.size()) + ".");
  if (!ids.isEmpty()) {
    const std::optional<ApiResponse> refused = co_await playInPlaceOfQueue(ids, *position);
    if (refused) co_return *refused;
  }
  const ApiResponse state = co_await stateNow();
  co_return state;
}

}  // namespace

Answer postPlay(const QJsonObject& body) {
  if (!body.contains("playlist")) {
    const std::optional<QString> track = textField(body, "track");
    // body.size() == 1 sends only a lone text track here; {"track": "x", "position": 1} or a
    // non-string track goes to playTracks.
    if (track && body.size() == 1) {
      if (track->isEmpty()) co_return error(400, QStringLiteral("track must be a track's id."));
      const ApiResponse played = co_await playTrack(*track);
      co_return played;
    }
    const ApiResponse played = co_await playTracks(body);
    co_return played;
  }
  const std::optional<QString> playlist = textField(body, "playlist");
  if (!playlist || playlist->isEmpty()) co_return error(400, QStringLiteral("playlist must be a playlist's id."));
  const std::optional<QString> track = textField(body, "track");
  if (body.contains("track") && (!track || track->isEmpty()))
    co_return error(400, QStringLiteral("track must be a track's id."));
  // The name is looked up only to confirm that the playlist exists, so an unknown id gets 404
  // before the player is asked to play.
  const std::optional<QString> name = co_await playlistNameOf(*playlist);
  if (!name) co_return error(404, QStringLiteral("No such playlist."));
  // With a track, playback starts at it within the playlist; without one, the whole playlist
  // plays.
  player::Reply play = track ? player::playSong(*playlist, *track) : player::playPlaylist(*playlist);
  const ApiResponse answered = co_await after(std::move(play));
  co_return answered;
}

Answer postPlayResults(const QJsonObject& body) {
  const QJsonValue q = body.value("q");
  const QJsonValue type = body.value("type");
  // type may be absent, but null or a non-string is refused.
  if (!q.isString() || !(type.isUndefined() || type.isString()))
    co_return error(400, QStringLiteral("q and type must be texts."));
  const auto read = readSearchTerms(q.toString(), type.isString() ? std::optional(type.toString()) : std::nullopt);
  if (const auto* refused = std::get_if<ApiResponse>(&read)) co_return *refused;
  const SearchTerms& terms = std::get<SearchTerms>(read);
  // A player with a queue plays the results from it: no stored playlist is written,
  // which every other client of the player would list.
  const QStringList offered = co_await offeredWords();
  // All three queue words are needed. The search is then passed to trackIdsOf as {"search": {"q":
  // ..., "type": ...}}, the same shape a play body uses.
  if (offered.contains("queueclear") && offered.contains("queueadd") && offered.contains("playqueue")) {
    QJsonObject search{{"q", q}};
    if (type.isString()) search["type"] = type;
    const QJsonObject named{{"search", search}};
    const std::variant<QStringList, ApiResponse> found = co_await trackIdsOf(named);
    if (const auto* refused = std::get_if<ApiResponse>(&found)) co_return *refused;
    const QStringList& ids = std::get<QStringList>(found);
    // Nothing found: nothing to play, the player carries on.
    if (!ids.isEmpty()) {
      const std::optional<ApiResponse> refused = co_await playInPlaceOfQueue(ids, 0);
      if (refused) co_return *refused;
    }
    const ApiResponse state = co_await stateNow();
    co_return state;
  }
  // Without those words, the results go through the player's result playlist. It is filled from
  // the track database once that has loaded, or otherwise by the player's own search.
  if (modMain.loadcomplete) {
    const QStringList ids = db::searchTrackIds(terms.field(), terms.q);
    // Nothing found: nothing to play, the player carries on.
    bool filled = false;
    if (!ids.isEmpty()) {
      const bool made = co_await fillResultPlaylistNow(ids);
      filled = made;
    }
    // When nothing was found, or filling the playlist failed, the state is answered and
    // playResults is not called.
    if (!filled) {
      const ApiResponse state = co_await stateNow();
      co_return state;
    }
  } else {
    const PlayerReply found = co_await player::search(terms.q, terms.playerField(), true);
    if (found.unavailable) co_return unavailable(*found.unavailable);
    // A reply that does not parse as a listing counts as having no tracks.
    if (parseListing(found.text).value_or(Listing()).tracks.isEmpty()) {
      const ApiResponse state = co_await stateNow();
      co_return state;
    }
  }
  // Reached only once the result playlist holds the found tracks.
  const ApiResponse answered = co_await after(player::playResults());
  co_return answered;
}

}  // namespace api
