#pragma once
// The player calls behind both the pages' and the API's commands, each in one place, with
// the arguments the player contract gives it (docs/players.md). Each returns at once; the
// task finishes with the player's reply.
#include <QString>

#include "app/Async.h"
#include "player/PlayerChannel.h"

// "usedb" while the track database is loaded, else "itunes".
QString scriptMode();
// Audio CD playlists are the player's own, never the database's.
bool isCdPlaylist(const QString& playlistId);

namespace player {

using Reply = async::Task<PlayerReply>;

// Now playing, or the player's message.
Reply show();
Reply next();
Reply previous();
Reply playPause();
Reply volumeUp();
Reply volumeDown();
Reply mute();
Reply shuffle(bool on);
// "off", "all" or "one".
Reply repeat(const QString& mode);
// Now playing after starting the playlist.
Reply playPlaylist(const QString& playlistId);
Reply playSong(const QString& playlistId, const QString& trackId);
// The player's listing of a playlist; its last field is the playlist's name.
Reply showPlaylist(const QString& playlistId);
Reply currentSongId();
// Playlist entries: all of the player's, or only its audio CDs.
Reply listPlaylists();
Reply listCdPlaylists();
// The player's own search listing; with makePlaylist its last field is the id of the
// search results playlist it filled.
Reply search(const QString& term, const QString& field, bool makePlaylist);
// Now playing after starting the search results playlist.
Reply playResults();
// The optional words: empty when the player lacks them.
Reply state();
Reply setVolume(int level);
// At start-up, when automatic play is on.
Reply startPlay(bool hideQuaverly, bool hidePlayer);

// The structured words (docs/players.md, section 8): records, or an empty reply when the
// player lacks the word.
// The queue header, then at most count entries from start.
Reply queue(int start, int count);
// "next" or "end"; at most kQueueIdsPerCall ids.
Reply queueAdd(const QString& where, const QStringList& trackIds);
Reply queueMove(int from, int to);
Reply queueDelete(const QList<int>& positions);
Reply queueClear();
Reply playQueue(int position);
Reply playTrack(const QString& trackId);
// Seconds from the start of the track, with a fraction when there is one.
Reply seek(double seconds);
// The path of the track's picture in the private temporary folder, or an empty path.
Reply art(const QString& trackId);
Reply capabilities();

// The most a queue read or a queueadd takes at once.
inline constexpr int kQueueIdsPerCall = 1000;

}  // namespace player
