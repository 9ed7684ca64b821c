#pragma once
// The player's text replies (docs/players.md, "Reply formats") read back into values:
// now playing, the optional state, playlist entries and listings. Ids arrive
// percent-encoded and names HTML-escaped in entries and listings; both are undone.
#include <QList>
#include <QString>
#include <optional>

namespace api {

inline constexpr char kReplySeparator[] = "%@";

// The nine now-playing fields; nothing when the reply is a message.
struct NowPlaying {
  QString artist, title, album, genre, year, time, playlistName, playlistId, artFile;
};
std::optional<NowPlaying> parseNowPlaying(const QString& reply);

// Elapsed and total seconds of "m:ss / m:ss" (also "h:mm:ss"); nothing for a part that
// is not a time.
struct PlayTime {
  std::optional<int> elapsed, duration;
};
PlayTime parsePlayTime(const QString& time);

// The optional "state" reply: nothing when the player lacks it (an empty reply) or
// its first four fields are not what the contract allows.
struct PlayerStateReply {
  QString transport;  // "playing", "paused" or "stopped"
  int volume = 0;
  bool shuffle = false;
  QString repeat;     // "off", "all" or "one"
  std::optional<bool> muted;
};
std::optional<PlayerStateReply> parseStateReply(const QString& reply);

struct PlaylistEntry {
  QString id, name;
};
QList<PlaylistEntry> parsePlaylistEntries(const QString& reply);

// One line of a listing: <a href="/playsong.qv?plid=…&tid=…">Artist - Title</a>.
struct ListedTrack {
  QString playlistId, trackId, artist, title;
};
struct Listing {
  QList<ListedTrack> tracks;
  QString last;  // the last field: a playlist name or id, or empty
};
// Nothing when the reply is a message rather than a listing.
std::optional<Listing> parseListing(const QString& reply);

// Undoes HTML escaping: the named entities the player writes and numeric references.
QString htmlUnescape(const QString& text);

}  // namespace api
