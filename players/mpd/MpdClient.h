#pragma once
// The part of MPD the player uses, as typed calls over one kept connection.
// libmpdclient's own defaults choose the address (MPD_HOST, MPD_PORT, else the local
// socket or localhost:6600); MPD_PASSWORD, when set, is sent after connecting.
#include <mpd/client.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "PlayerBackend.h"
#include "Song.h"

namespace qvmpd {

// A failure as the user reads it: "MPD at <address>: <reason>". When MPD cannot be
// reached at all, qvplayer::Unreachable is thrown instead.
class MpdError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// MPD answered but refused the command (an unknown playlist, a missing file, ...).
class MpdRefusal : public MpdError {
 public:
  using MpdError::MpdError;
};

enum class PlayState { Stopped, Playing, Paused };

struct Status {
  PlayState state = PlayState::Stopped;
  int volume = -1;  // -1: MPD has no volume control
  bool random = false;
  bool repeat = false;
  bool single = false;
  unsigned elapsedMs = 0;
  unsigned queueLength = 0;
  unsigned queueVersion = 0;         // changes with every change of the queue
  std::optional<unsigned> songPos;   // the current song's place in the queue
};

// What changes the library and the stored playlists leave behind: when MPD's database
// was last updated, and a digest of the stored playlists' names and modification times.
struct LibraryMarks {
  // MPD's "db_update" counts whole seconds and follows the files' times: a file added in
  // the second of the last update leaves it as it was. The song count and the total
  // play time change with the tracks themselves.
  unsigned long databaseUpdated = 0;
  unsigned songs = 0;
  unsigned long playTime = 0;
  std::string playlists;
};

// MPD's status with its current song, when it has one.
using NowPlaying = std::pair<Status, std::optional<Song>>;

class NowPlayingCache;

using qvplayer::SearchField;

// A picture's bytes as MPD sends them.
using Picture = std::string;

class MpdClient {
 public:
  MpdClient();
  ~MpdClient();
  MpdClient(const MpdClient&) = delete;
  MpdClient& operator=(const MpdClient&) = delete;

  // From then on, the status and the current song are kept between calls and asked
  // again only after MPD reports a change, or after a command of this client.
  void keepNowPlaying();

  // Starts one call of Quaverly: connections made in it share kCallLimit, and a command
  // waits for MPD only as long as the call has left (at least a second while MPD keeps
  // answering a long call); else qvplayer::Unreachable is thrown.
  void beginCall();

  Status status();
  std::optional<Song> currentSong();
  // Both in one round trip, for now playing.
  NowPlaying statusAndSong();

  void play();
  void playPosition(unsigned position);
  void setPaused(bool paused);
  void next();
  void previous();
  void setVolume(unsigned volume);
  void setRandom(bool on);
  void setRepeat(bool repeat, bool single);

  // Replaces the queue by the whole database, or by a stored playlist.
  void queueLibrary();
  void queuePlaylist(const std::string& name);

  // Where the song stands in the queue, every place in order.
  std::vector<unsigned> queuePositions(const std::string& uri);
  // The queue's songs from position start up to (not including) end.
  std::vector<Song> queueSongs(unsigned start, unsigned end);
  // Inserts the songs at position, in order, or appends them when there is none.
  void addToQueue(const std::vector<std::string>& uris, std::optional<unsigned> position);
  void moveInQueue(unsigned from, unsigned to);
  // positions: in descending order.
  void deleteFromQueue(const std::vector<unsigned>& positions);
  void clearQueue();
  void seek(unsigned positionMs);
  // ignoredPlaylist: a stored playlist left out of the digest.
  LibraryMarks libraryMarks(const std::string& ignoredPlaylist);

  std::vector<std::string> storedPlaylists();
  std::vector<Song> playlistSongs(const std::string& name);
  std::vector<Song> allSongs();
  std::vector<Song> search(SearchField field, const std::string& term);

  // Makes the stored playlist hold exactly these songs; MPD makes a missing one with
  // its first song.
  void setPlaylistSongs(const std::string& name, const std::vector<std::string>& uris);
  void appendToPlaylist(const std::string& name, const std::string& uri);

  // The song's embedded picture, else the cover file of its folder; empty when neither.
  Picture albumArt(const std::string& uri);

  // "host:port" or the socket path, as libmpdclient resolves it.
  std::string address() const;

 private:
  using Clock = std::chrono::steady_clock;

  template <class F>
  auto withConnection(F&& call);
  template <class F>
  void runList(F&& send);
  // A new connection, logged in; throws Unreachable when MPD is not there in time.
  mpd_connection* connect() const;
  // What is left of the call's time (may be 0 or less).
  long long leftMs() const;
  // What is left of the call's time for a new connection, at most kTimeoutMs; throws
  // Unreachable when nothing is.
  unsigned remainingMs(const std::string& where) const;
  void disconnect();
  // Throws when the last call on the connection failed.
  void check();
  Picture readPicture(const std::string& uri, bool embedded);

  mpd_connection* conn_ = nullptr;
  std::unique_ptr<NowPlayingCache> nowPlaying_;
  std::optional<Clock::time_point> deadline_;
};

}  // namespace qvmpd
