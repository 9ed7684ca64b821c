#include "api/PlayerCalls.h"

#include "app/ModMain.h"
#include "player/Scripts.h"

QString scriptMode() { return modMain.loadcomplete ? QStringLiteral("usedb") : QStringLiteral("itunes"); }

bool isCdPlaylist(const QString& playlistId) { return playlistId.contains(QLatin1String("cd"), Qt::CaseInsensitive); }

namespace player {

QString show() { return itunes({"show", "x", "x", scriptMode()}); }
QString next() { return itunes({"next", "x", "x", scriptMode()}); }
QString previous() { return itunes({"prev", "x", "x", scriptMode()}); }
void playPause() { itunes({"playpause", "x", "x", "itunes"}); }
void volumeUp() { itunes({"volup", "x", "x", "itunes"}); }
void volumeDown() { itunes({"voldown", "x", "x", "itunes"}); }
void mute() { itunes({"mute", "x", "x", "itunes"}); }
void shuffle(bool on) { plcontrol({"shuffle", on ? "true" : "false"}); }
void repeat(const QString& mode) { plcontrol({"repeat", mode}); }

QString playPlaylist(const QString& playlistId) {
  const QString mode = isCdPlaylist(playlistId) ? QStringLiteral("itunes") : scriptMode();
  return itunes({"playplaylist", playlistId, "x", mode});
}

void playSong(const QString& playlistId, const QString& trackId) {
  itunes({"playsong", playlistId, trackId, scriptMode()});
}

QString showPlaylist(const QString& playlistId) { return itunes({"showplaylist", playlistId, "x", "itunes"}); }
QString currentSongId() { return itunes({"currentsongid", "x", "x", "itunes"}); }
QString listPlaylists() { return itunes({"listpl", "x", "x", "itunes"}); }
QString listCdPlaylists() { return itunes({"listpl", "x", "x", "cdonly"}); }

QString search(const QString& term, const QString& field, bool makePlaylist) {
  return itunes({"search", term, field, makePlaylist ? "createpl" : "nopl"});
}

QString playResults() { return qvresults({"playresults", "x"}); }
QString state() { return itunes({"state", "x", "x", "itunes"}); }
void setVolume(int level) { itunes({"setvolume", level, "x", "itunes"}); }

}  // namespace player
