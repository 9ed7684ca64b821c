#pragma once
// A real MPD on a free loopback port, with its configuration, database, state and
// playlists in a folder of its own, over a copy of the generated music library.
// Started and stopped by its process id; looked at through libmpdclient directly.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace mpdtest {

// What MPD reports of itself, for checking its state after a call.
struct MpdState {
  QString state;  // "play", "pause" or "stop"
  int volume = -1;
  bool random = false, repeat = false, single = false;
  unsigned elapsedMs = 0;
  bool decoded = false;  // the decoder has the current song open: its audio format is known
  QString songUri;       // the current song, empty when none
  int songPos = -1;      // its place in the queue, -1 when none
  unsigned queueVersion = 0;
  QStringList queue;     // URIs in queue order
  QList<unsigned> queueDurationsMs;
};

class MpdServer {
 public:
  // folder: created when missing; password: required of clients when not empty;
  // port: a free one is chosen when 0.
  explicit MpdServer(const QString& folder, const QString& password = {}, quint16 port = 0);
  ~MpdServer();

  // Starts MPD (again on the same port after a stop) and waits until it answers with its database scanned; false, with the
  // reason in error(), when it does not.
  bool start(int expectedSongs = -1);  // -1: the generated library
  void stop();
  QString error() const { return error_; }

  quint16 port() const { return port_; }
  QString musicFolder() const { return folder_ + "/music"; }
  QString playlistFolder() const { return folder_ + "/playlists"; }

  // Runs "update" and waits until MPD holds expectedSongs songs.
  bool updateDatabase(int expectedSongs);

  MpdState state() const;
  // Every song's URI in MPD's database order.
  QStringList databaseUris() const;
  QStringList storedPlaylists() const;
  QStringList storedPlaylist(const QString& name) const;
  // How many times clients have sent MPD this command since it first started.
  int timesAsked(const QString& command) const;
  // Sends one protocol command with up to three arguments; fails the test when MPD
  // refuses it.
  void command(const QStringList& words) const;

 private:
  bool waitForSongs(int count);

  QString folder_;
  QString password_;
  quint16 port_ = 0;
  std::unique_ptr<QProcess> process_;
  QString error_;
};

}  // namespace mpdtest
