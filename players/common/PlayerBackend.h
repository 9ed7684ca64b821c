#pragma once
// What a player does for Quaverly's command words, as typed calls. The shared dispatch
// (Dispatch.h) reads the words of a call, checks their arguments and shapes the replies
// every player gives alike; a player implements only what its music source does.
#include <optional>
#include <string>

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
  // False when the player has no volume control.
  virtual bool setVolume(int level) = 0;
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
};

}  // namespace qvplayer
