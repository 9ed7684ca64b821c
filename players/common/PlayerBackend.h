#pragma once
// What a player does for Quaverly's command words, as typed calls. The shared dispatch
// (Dispatch.h) reads the words of a call, checks their arguments and shapes the replies
// every player gives alike; a player implements only what its music source does.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qvplayer {

enum class Transport { Stopped, Playing, Paused };
enum class Repeat { Off, All, One };
enum class SearchField { Title, Artist, Album, Genre };

struct PlayerStatus {
  Transport transport = Transport::Stopped;
  std::optional<int> volume;  // 0-100; nothing when the player has no volume control
  bool shuffle = false;
  Repeat repeat = Repeat::Off;
};

// What the player drives cannot be reached, or did not answer within the player's own
// limit: every word is then answered alike (Records.h, unreachableReply).
class Unreachable : public std::runtime_error {
 public:
  // what: as a user reads it ("MPD at 127.0.0.1:6600"); reason: "Connection refused".
  Unreachable(std::string what, std::string reason)
      : std::runtime_error(what + ": " + reason), what_(std::move(what)), reason_(std::move(reason)) {}
  const std::string& where() const { return what_; }
  const std::string& reason() const { return reason_; }

 private:
  std::string what_, reason_;
};

// A structured word the player cannot do now, for a person to read ("There is no track
// with the id 7.", "mpv does not offer its play queue.").
class Refused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A structured word the player does not have: answered with an empty reply.
struct NotOffered {};

// The play queue: where it stands and a version that changes whenever it changes.
struct QueueHeader {
  std::string version;
  unsigned length = 0;
  std::optional<unsigned> current;  // the track playing or paused; nothing while stopped
};

struct QueueEntry {
  std::string trackId, title, artist, album;
  std::optional<unsigned> durationMs;
};

// Entries from position start on.
struct QueuePage {
  QueueHeader header;
  unsigned start = 0;
  std::vector<QueueEntry> entries;
};

enum class Insert { Next, End };

// Whether the library and the stored playlists changed since a mark the player gave.
struct Changes {
  std::string mark;
  bool library = false;
  bool playlists = false;
};

class PlayerBackend {
 public:
  virtual ~PlayerBackend() = default;

  // Replies in the contract's formats: now playing, a listing, playlist entries, a message.
  virtual std::string show() = 0;
  virtual std::string skip(bool forward) = 0;
  virtual std::string playPause() = 0;
  virtual std::string startPlay() = 0;
  virtual std::string playPlaylist(const std::string& id) = 0;
  virtual std::string playSong(const std::string& playlistId, const std::string& trackId) = 0;
  virtual std::string showPlaylist(const std::string& id) = 0;
  virtual std::string currentSongId() = 0;
  virtual std::string listPlaylists(bool audioCdsOnly) = 0;
  // term: as the visitor meant it ("+" read as a blank, outer blanks gone); may be empty.
  virtual std::string search(const std::string& term, SearchField field, bool createPlaylist) = 0;
  // Empty when the player has no library file of its own.
  virtual std::string libraryFile() = 0;

  virtual PlayerStatus status() = 0;
  // Sets the level (0-100), or the player's nearest step to it, and returns the level set;
  // nothing when the player has no volume control.
  virtual std::optional<int> setVolume(int level) = 0;
  // The level a mute keeps for unmuting, -1 when not muted; kept by the player between calls.
  virtual int& levelBeforeMute() = 0;
  // The message for a volume word when the player has no volume control.
  virtual std::string noVolumeControl() = 0;

  // The search results playlist.
  virtual std::string createResults() = 0;
  virtual std::string addToResults(const std::string& trackId) = 0;
  virtual std::string playResults() = 0;

  // Empty when done, else the message why not.
  virtual std::string setShuffle(bool on) = 0;
  virtual std::string setRepeat(Repeat repeat) = 0;

  // The structured words. Each throws NotOffered unless the player has it, Refused when
  // it cannot do it now; positions count from 0.
  // At most count entries from position start on (none past the end).
  virtual QueuePage queue(unsigned /*start*/, unsigned /*count*/) { throw NotOffered{}; }
  // Next: after the current track (at the start when there is none); End: at the end.
  virtual QueueHeader queueAdd(Insert /*where*/, const std::vector<std::string>& /*trackIds*/) { throw NotOffered{}; }
  virtual QueueHeader queueMove(unsigned /*from*/, unsigned /*to*/) { throw NotOffered{}; }
  // positions: distinct, in descending order.
  virtual QueueHeader queueDelete(const std::vector<unsigned>& /*positions*/) { throw NotOffered{}; }
  virtual QueueHeader queueClear() { throw NotOffered{}; }
  virtual QueueHeader playQueue(unsigned /*position*/) { throw NotOffered{}; }
  // Plays the track without replacing the queue: its entry when the queue holds it (the
  // first after the current one, else the first), else inserted after the current one.
  virtual QueueHeader playTrack(const std::string& /*trackId*/) { throw NotOffered{}; }
  virtual void seek(unsigned /*positionMs*/) { throw NotOffered{}; }
  // The absolute path of a file holding the track's picture; empty when it has none.
  virtual std::string art(const std::string& /*trackId*/) { throw NotOffered{}; }
  virtual Changes changes(const std::string& /*mark*/) { throw NotOffered{}; }
  // The structured words the player can do now, by their command words.
  virtual std::vector<std::string> capabilities() { throw NotOffered{}; }
};

}  // namespace qvplayer
