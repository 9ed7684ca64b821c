/*
 * Turns each player command into one call to itunes, plcontrol or qvresults, with a list of
 * arguments by position. In the four-slot form, "x" fills any unused slot and the last slot is a
 * mode word. Commands that may go through the track database take scriptMode(). Commands the
 * player always handles itself take a fixed word such as "itunes" or "cdonly". The structured
 * queue words send only their own arguments.
 */
#include "api/PlayerCalls.h"

#include "app/ModMain.h"
#include "player/Scripts.h"

// modMain.loadcomplete is read on every call, so the mode switches to "usedb" as soon as the
// database finishes loading.
QString scriptMode() { return modMain.loadcomplete ? QStringLiteral("usedb") : QStringLiteral("itunes"); }

// This is a case-insensitive substring test, so any id holding "cd" anywhere counts: "CD01"
// matches, and so does "abcd".
bool isCdPlaylist(const QString& playlistId) { return playlistId.contains(QLatin1String("cd"), Qt::CaseInsensitive); }

namespace player {

Reply show() { return itunes({"show", "x", "x", scriptMode()}); }
Reply next() { return itunes({"next", "x", "x", scriptMode()}); }
Reply previous() { return itunes({"prev", "x", "x", scriptMode()}); }
// These pass "itunes" whatever the database state, unlike show, next and previous above.
Reply playPause() { return itunes({"playpause", "x", "x", "itunes"}); }
Reply volumeUp() { return itunes({"volup", "x", "x", "itunes"}); }
Reply volumeDown() { return itunes({"voldown", "x", "x", "itunes"}); }
Reply mute() { return itunes({"mute", "x", "x", "itunes"}); }
Reply shuffle(bool on) { return plcontrol({"shuffle", on ? "true" : "false"}); }
Reply repeat(const QString& mode) { return plcontrol({"repeat", mode}); }

Reply playPlaylist(const QString& playlistId) {
  // A CD playlist always takes the "itunes" mode, even with the database loaded. Other playlists
  // follow scriptMode().
  const QString mode = isCdPlaylist(playlistId) ? QStringLiteral("itunes") : scriptMode();
  return itunes({"playplaylist", playlistId, "x", mode});
}

Reply playSong(const QString& playlistId, const QString& trackId) {
  return itunes({"playsong", playlistId, trackId, scriptMode()});
}

Reply showPlaylist(const QString& playlistId) { return itunes({"showplaylist", playlistId, "x", "itunes"}); }
Reply currentSongId() { return itunes({"currentsongid", "x", "x", "itunes"}); }
Reply listPlaylists() { return itunes({"listpl", "x", "x", "itunes"}); }
Reply listCdPlaylists() { return itunes({"listpl", "x", "x", "cdonly"}); }

Reply search(const QString& term, const QString& field, bool makePlaylist) {
  // The field takes the third slot. The fourth slot tells the player whether to also fill a search
  // results playlist.
  return itunes({"search", term, field, makePlaylist ? "createpl" : "nopl"});
}

Reply playResults() { return qvresults({"playresults", "x"}); }
Reply state() { return itunes({"state", "x", "x", "itunes"}); }
// The level goes in as an int QVariant, not as text.
Reply setVolume(int level) { return itunes({"setvolume", level, "x", "itunes"}); }

Reply startPlay(bool hideQuaverly, bool hidePlayer) {
  // Each flag becomes its word or the "x" placeholder in its own slot.
  return itunes({"startplay", hideQuaverly ? "hideQV" : "x", hidePlayer ? "hideIT" : "x", "itunes"});
}

// Structured words have no "x" padding and no mode word, only their own arguments.
Reply queue(int start, int count) { return itunes({"queue", start, count}); }

Reply queueAdd(const QString& where, const QStringList& trackIds) {
  // Each track id follows the where word as a separate argument. Every id given is appended, so
  // the caller keeps the list within kQueueIdsPerCall.
  QVariantList args{"queueadd", where};
  for (const QString& id : trackIds) args << id;
  return itunes(args);
}

Reply queueMove(int from, int to) { return itunes({"queuemove", from, to}); }

Reply queueDelete(const QList<int>& positions) {
  // Each position becomes its own int argument after the word.
  QVariantList args{"queuedelete"};
  for (int position : positions) args << position;
  return itunes(args);
}

Reply queueClear() { return itunes({"queueclear"}); }
Reply playQueue(int position) { return itunes({"playqueue", position}); }
Reply playTrack(const QString& trackId) { return itunes({"playtrack", trackId}); }
// Three decimals at most, no exponent: the digits and point the word takes.
Reply seek(double seconds) { return itunes({"seek", QString::number(seconds, 'f', 3)}); }
Reply art(const QString& trackId) { return itunes({"art", trackId}); }
Reply capabilities() { return itunes({"capabilities"}); }

}  // namespace player
