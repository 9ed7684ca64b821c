#pragma once
// The player calls behind both the pages' and the API's commands, each in one place, with
// the arguments the player contract gives it (docs/players.md).
#include <QString>

// "usedb" while the track database is loaded, else "itunes".
QString scriptMode();
// Audio CD playlists are the player's own, never the database's.
bool isCdPlaylist(const QString& playlistId);

namespace player {

// Now playing, or the player's message.
QString show();
QString next();
QString previous();
void playPause();
void volumeUp();
void volumeDown();
void mute();
void shuffle(bool on);
// "off", "all" or "one".
void repeat(const QString& mode);
// Now playing after starting the playlist.
QString playPlaylist(const QString& playlistId);
void playSong(const QString& playlistId, const QString& trackId);
// The player's listing of a playlist; its last field is the playlist's name.
QString showPlaylist(const QString& playlistId);
QString currentSongId();
// Playlist entries: all of the player's, or only its audio CDs.
QString listPlaylists();
QString listCdPlaylists();
// The player's own search listing; with makePlaylist its last field is the id of the
// search results playlist it filled.
QString search(const QString& term, const QString& field, bool makePlaylist);
// Now playing after starting the search results playlist.
QString playResults();
// The optional words: empty when the player lacks them.
QString state();
void setVolume(int level);

}  // namespace player
