/*
 * Starts and stops a private mpd process and looks at it through libmpdclient. Every query opens
 * its own short Probe connection, sending the password when one is set, and frees it on return, so
 * no connection state carries between calls. start writes a config that binds MPD to the loopback
 * address with a null audio output and no automatic update, then waits until MPD's database holds
 * the expected song count; updateDatabase reuses that wait. Start and wait failures are kept in
 * error_ for the caller, while command and state report through gtest assertions.
 */
#include "MpdServer.h"

#include <gtest/gtest.h>
#include <mpd/client.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <vector>

#include "MusicFolder.h"
#include "support/TestSupport.h"

namespace mpdtest {

namespace {

// One connection for one look at MPD.
class Probe {
 public:
  Probe(quint16 port, const QString& password) : c_(mpd_connection_new("127.0.0.1", port, 5000)) {
    // The password goes only to a connection that came up; a refused password leaves an error on
    // the connection, which ok() then reports.
    if (ok() && !password.isEmpty()) mpd_run_password(c_, password.toUtf8().constData());
  }
  ~Probe() {
    if (c_) mpd_connection_free(c_);
  }
  bool ok() const { return c_ && mpd_connection_get_error(c_) == MPD_ERROR_SUCCESS; }
  // A null connection means libmpdclient could not allocate one.
  QString error() const { return c_ ? QString::fromUtf8(mpd_connection_get_error_message(c_)) : "no memory"; }
  mpd_connection* get() const { return c_; }

 private:
  mpd_connection* c_;
};

// The URIs of the songs MPD sends in answer to the command just sent, and their lengths.
QStringList receiveUris(mpd_connection* c, QList<unsigned>* durationsMs = nullptr) {
  QStringList uris;
  // mpd_recv_song returns null at the end of the answer; mpd_response_finish then reads what is
  // left of it.
  while (mpd_song* song = mpd_recv_song(c)) {
    uris << QString::fromUtf8(mpd_song_get_uri(song));
    if (durationsMs) *durationsMs << mpd_song_get_duration_ms(song);
    mpd_song_free(song);
  }
  mpd_response_finish(c);
  return uris;
}

}  // namespace

MpdServer::MpdServer(const QString& folder, const QString& password, quint16 port)
    : folder_(folder), password_(password), port_(port) {
  // The playlists folder is made up front because the config names it as MPD's playlist directory.
  QDir().mkpath(folder_ + "/playlists");
}

MpdServer::~MpdServer() { stop(); }

bool MpdServer::start(int expectedSongs) {
  // The music is copied only when the folder lacks it, so a restart in the same folder reuses it.
  if (!QFile::exists(musicFolder()) && !copyMusicTo(musicFolder(), &error_)) return false;
  // A port of 0 takes a free one and keeps it in port_, so a later start uses the same port.
  if (!port_) port_ = qvtest::freePort();
  QString config = QString(R"(music_directory "%1/music"
playlist_directory "%1/playlists"
db_file "%1/database"
state_file "%1/state"
log_file "%1/log"
log_level "verbose"
bind_to_address "127.0.0.1"
port "%2"
auto_update "no"
zeroconf_enabled "no"
audio_output {
	type "null"
	name "null"
	mixer_type "software"
}
)")
                       .arg(folder_)
                       .arg(port_);
  // With a password, it grants read, add, control and admin, and empty default permissions leave a
  // connection without it nothing.
  if (!password_.isEmpty()) config += "password \"" + password_ + "@read,add,control,admin\"\ndefault_permissions \"\"\n";
  qvtest::writeFile(folder_ + "/mpd.conf", config.toUtf8());
  process_ = std::make_unique<QProcess>();
  process_->setStandardOutputFile(folder_ + "/mpd.out");
  process_->setStandardErrorFile(folder_ + "/mpd.out");
  process_->start("mpd", {"--no-daemon", folder_ + "/mpd.conf"});
  // This only shows the process launched; readiness is judged by waitForSongs below.
  if (!process_->waitForStarted(5000)) {
    error_ = "mpd did not start: " + process_->errorString();
    return false;
  }
  // A negative expectation means the generated song set's size.
  return waitForSongs(expectedSongs < 0 ? int(generatedSongs().size()) : expectedSongs);
}

void MpdServer::stop() {
  if (!process_) return;
  // SIGTERM first; if MPD has not ended within 10 s, SIGKILL and up to 5 s more.
  if (process_->state() != QProcess::NotRunning) {
    ::kill(pid_t(process_->processId()), SIGTERM);
    if (!process_->waitForFinished(10000)) {
      ::kill(pid_t(process_->processId()), SIGKILL);
      process_->waitForFinished(5000);
    }
  }
  process_.reset();
}

bool MpdServer::waitForSongs(int count) {
  // Up to 20 s in all; each try opens a new connection because MPD may not be listening yet.
  QDeadlineTimer deadline(20000);
  for (;;) {
    Probe p(port_, password_);
    if (p.ok()) {
      mpd_status* status = mpd_run_status(p.get());
      mpd_stats* stats = mpd_run_stats(p.get());
      // A nonzero update id means a database update is still running, so the song count may be
      // partial.
      const bool updating = status && mpd_status_get_update_id(status) != 0;
      // -1 when the stats could not be read, which never equals a count.
      const int songs = stats ? int(mpd_stats_get_number_of_songs(stats)) : -1;
      if (status) mpd_status_free(status);
      if (stats) mpd_stats_free(stats);
      if (!updating && songs == count) return true;
      // The last reason is kept so a timeout reports what MPD held or said.
      error_ = QString("MPD holds %1 songs, not %2").arg(songs).arg(count);
    } else {
      error_ = "MPD does not answer: " + p.error();
    }
    // An exited mpd ends the wait at once instead of after the deadline.
    if (deadline.hasExpired() || process_->state() == QProcess::NotRunning) return false;
    QThread::msleep(50);
  }
}

bool MpdServer::updateDatabase(int expectedSongs) {
  // With auto_update off, MPD sees changed files only after this command.
  command({"update"});
  return waitForSongs(expectedSongs);
}

// MPD logs each command it runs, in a command list too, as: process command "status".
int MpdServer::timesAsked(const QString& command) const {
  QFile log(folder_ + "/log");
  if (!log.open(QIODevice::ReadOnly)) return -1;
  // Returns -1 when there is no log; the count depends on the verbose log level written into the
  // config.
  return int(log.readAll().count("process command \"" + command.toUtf8() + "\""));
}

void MpdServer::command(const QStringList& words) const {
  Probe p(port_, password_);
  ASSERT_TRUE(p.ok()) << p.error().toStdString();
  // mpd_send_command takes its words as variadic arguments, so at most four are passed.
  ASSERT_TRUE(!words.isEmpty() && words.size() <= 4);
  std::vector<QByteArray> w;
  for (const QString& word : words) w.push_back(word.toUtf8());
  w.resize(4);
  const char* a[4];
  // Slots past the last word are null, ending the argument list early.
  for (int i = 0; i < 4; ++i) a[i] = i < words.size() ? w[size_t(i)].constData() : nullptr;
  mpd_send_command(p.get(), a[0], a[1], a[2], a[3], nullptr);
  // Reading the response through makes any error from MPD show on the connection for the check
  // below.
  mpd_response_finish(p.get());
  EXPECT_EQ(mpd_connection_get_error(p.get()), MPD_ERROR_SUCCESS) << words.join(' ').toStdString() << ": "
                                                                   << p.error().toStdString();
}

MpdState MpdServer::state() const {
  MpdState out;
  Probe p(port_, password_);
  EXPECT_TRUE(p.ok()) << p.error().toStdString();
  // A failed connection gives a default state after recording the failure.
  if (!p.ok()) return out;
  if (mpd_status* s = mpd_run_status(p.get())) {
    const mpd_state st = mpd_status_get_state(s);
    out.state = st == MPD_STATE_PLAY ? "play" : st == MPD_STATE_PAUSE ? "pause" : "stop";
    out.volume = mpd_status_get_volume(s);
    out.random = mpd_status_get_random(s);
    out.repeat = mpd_status_get_repeat(s);
    // Only MPD_SINGLE_ON counts as single; any other single state is false.
    out.single = mpd_status_get_single_state(s) == MPD_SINGLE_ON;
    out.elapsedMs = mpd_status_get_elapsed_ms(s);
    // MPD reports an audio format only once it is decoding, so this tells a loaded song from one
    // actually playing.
    out.decoded = mpd_status_get_audio_format(s) != nullptr;
    out.songPos = mpd_status_get_song_pos(s);
    out.queueVersion = mpd_status_get_queue_version(s);
    mpd_status_free(s);
  }
  if (mpd_song* song = mpd_run_current_song(p.get())) {
    out.songUri = QString::fromUtf8(mpd_song_get_uri(song));
    mpd_song_free(song);
  }
  // The queue is listed with metadata so each song's duration comes along with its URI.
  mpd_send_list_queue_meta(p.get());
  out.queue = receiveUris(p.get(), &out.queueDurationsMs);
  return out;
}

QStringList MpdServer::databaseUris() const {
  QStringList uris;
  Probe p(port_, password_);
  // An empty path lists the whole database recursively; only song entities are kept, directories
  // and playlists are skipped.
  mpd_send_list_all(p.get(), "");
  while (mpd_entity* entity = mpd_recv_entity(p.get())) {
    if (mpd_entity_get_type(entity) == MPD_ENTITY_TYPE_SONG)
      uris << QString::fromUtf8(mpd_song_get_uri(mpd_entity_get_song(entity)));
    mpd_entity_free(entity);
  }
  mpd_response_finish(p.get());
  return uris;
}

QStringList MpdServer::storedPlaylists() const {
  QStringList names;
  Probe p(port_, password_);
  mpd_send_list_playlists(p.get());
  while (mpd_playlist* pl = mpd_recv_playlist(p.get())) {
    names << QString::fromUtf8(mpd_playlist_get_path(pl));
    mpd_playlist_free(pl);
  }
  mpd_response_finish(p.get());
  // Sorted by name, so the result does not depend on the order MPD lists them.
  names.sort();
  return names;
}

QStringList MpdServer::storedPlaylist(const QString& name) const {
  Probe p(port_, password_);
  mpd_send_list_playlist(p.get(), name.toUtf8().constData());
  return receiveUris(p.get());
}

}  // namespace mpdtest
