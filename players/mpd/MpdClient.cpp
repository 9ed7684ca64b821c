/*
 * Wraps libmpdclient in typed calls that share one lazily opened connection. Every command runs
 * through withConnection, which drops the now-playing cache and fits the connection's timeout to
 * what beginCall's deadline leaves. On a lost connection it reconnects once and repeats the
 * command. check sorts failures: a refusal MPD can clear becomes MpdRefusal, which is not retried;
 * anything else becomes the internal LostConnection, which withConnection turns into
 * qvplayer::Unreachable. Without a prior beginCall, every wait is the full kTimeoutMs.
 */
#include "MpdClient.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "NowPlayingCache.h"

namespace qvmpd {

namespace {

// MPD answers at once on loopback and within seconds on a network; a read outside a call
// of Quaverly never waits longer than this.
constexpr unsigned kTimeoutMs = 5000;
// An MPD that does not answer costs one call of Quaverly at most this, connecting and
// connecting again included: well inside Quaverly's own 10 seconds.
constexpr std::chrono::milliseconds kCallLimit{5500};
// A long answer (a large library's export) goes on past the call's limit while MPD keeps
// answering: each command then still waits this long for it.
constexpr long long kLeastWaitMs = 1000;

// The connection broke under a call: the caller may reconnect once and try again.
struct LostConnection {
  // libmpdclient's message, carried into the Unreachable that withConnection throws.
  std::string reason;
};

// Only the tag's first value (index 0) is read. A missing tag gives an empty string.
std::string tagOf(const mpd_song* song, mpd_tag_type tag) {
  const char* value = mpd_song_get_tag(song, tag, 0);
  return value ? value : "";
}

// The braces fill Song's members in declaration order, so this list has to follow that order.
Song toSong(const mpd_song* song) {
  return {mpd_song_get_uri(song),          tagOf(song, MPD_TAG_ARTIST), tagOf(song, MPD_TAG_TITLE),
          tagOf(song, MPD_TAG_ALBUM),      tagOf(song, MPD_TAG_GENRE),  tagOf(song, MPD_TAG_DATE),
          mpd_song_get_duration_ms(song),  tagOf(song, MPD_TAG_ALBUM_ARTIST), tagOf(song, MPD_TAG_TRACK),
          tagOf(song, MPD_TAG_DISC)};
}

// Title, and any value outside the listed cases, falls through to the title tag.
mpd_tag_type tagOf(SearchField field) {
  switch (field) {
    case SearchField::Artist: return MPD_TAG_ARTIST;
    case SearchField::Album: return MPD_TAG_ALBUM;
    case SearchField::Genre: return MPD_TAG_GENRE;
    case SearchField::Title: break;
  }
  return MPD_TAG_TITLE;
}

// A host starting with '/' or '@' is a socket and gets no port. For example, "localhost" with port
// 6600 gives "localhost:6600". An empty host gives an empty string.
std::string settingsAddress(const mpd_settings* settings) {
  const char* host = mpd_settings_get_host(settings);
  const std::string name = host ? host : "";
  if (name.empty() || name[0] == '/' || name[0] == '@') return name;
  return name + ":" + std::to_string(mpd_settings_get_port(settings));
}

// Builds settings from libmpdclient's defaults only to name the address; the unique_ptr frees
// them. When they cannot be built, a phrase stands in for the address.
std::string defaultAddress() {
  std::unique_ptr<mpd_settings, decltype(&mpd_settings_free)> settings(
      mpd_settings_new(nullptr, 0, kTimeoutMs, nullptr, nullptr), mpd_settings_free);
  return settings ? settingsAddress(settings.get()) : std::string("its default address");
}

}  // namespace

MpdClient::MpdClient() = default;

MpdClient::~MpdClient() { disconnect(); }

void MpdClient::keepNowPlaying() {
  // The cache opens its connections through connect(), so they are bound by the same deadline. The
  // lambda captures this, and the cache is owned by this client.
  nowPlaying_ = std::make_unique<NowPlayingCache>([this] { return connect(); });
}

// Each connect and command timeout in this call draws from this single deadline, 5.5 seconds from
// now.
void MpdClient::beginCall() { deadline_ = Clock::now() + kCallLimit; }

// The result is negative once the deadline has passed.
long long MpdClient::leftMs() const {
  if (!deadline_) return kTimeoutMs;
  return std::chrono::duration_cast<std::chrono::milliseconds>(*deadline_ - Clock::now()).count();
}

// For example, 7000 ms left gives 5000, 300 gives 300, and 0 or less throws Unreachable with
// "Timeout".
unsigned MpdClient::remainingMs(const std::string& where) const {
  const long long left = leftMs();
  if (left <= 0) throw qvplayer::Unreachable(where, "Timeout");
  return unsigned(std::min<long long>(left, kTimeoutMs));
}

std::string MpdClient::address() const {
  return conn_ ? settingsAddress(mpd_connection_get_settings(conn_)) : defaultAddress();
}

// Nulling conn_ makes the next withConnection connect anew and keeps the destructor from freeing
// twice.
void MpdClient::disconnect() {
  if (conn_) mpd_connection_free(conn_);
  conn_ = nullptr;
}

// Whatever keeps a connection from being made is MPD not being reached, but a refused
// password, which is MPD's answer.
mpd_connection* MpdClient::connect() const {
  // The timeout is what the call has left. When nothing is left, remainingMs throws before any
  // attempt is made.
  mpd_connection* c = mpd_connection_new(nullptr, 0, remainingMs("MPD at " + defaultAddress()));
  if (!c) throw MpdError("MPD at " + defaultAddress() + ": out of memory");
  // The address and message are read from c before it is freed. A server error, such as a refused
  // password, is MPD's answer and gives MpdError; any other error gives Unreachable.
  const auto fail = [&] {
    const std::string where = "MPD at " + settingsAddress(mpd_connection_get_settings(c));
    const std::string reason = mpd_connection_get_error_message(c);
    const bool refused = mpd_connection_get_error(c) == MPD_ERROR_SERVER;
    mpd_connection_free(c);
    if (refused) throw MpdError(where + ": " + reason);
    throw qvplayer::Unreachable(where, reason);
  };
  // Connection errors are reported on the returned object, not by a null pointer.
  if (mpd_connection_get_error(c) != MPD_ERROR_SUCCESS) fail();
  // An empty MPD_PASSWORD counts as unset.
  const char* password = std::getenv("MPD_PASSWORD");
  if (password && *password && !mpd_run_password(c, password)) fail();
  return c;
}

// The reason is copied first because clearing the error discards it. A server error that clears
// leaves the connection usable, so MpdRefusal goes straight to the caller. Any other error gives
// LostConnection, which withConnection catches and retries.
void MpdClient::check() {
  if (mpd_connection_get_error(conn_) == MPD_ERROR_SUCCESS) return;
  const std::string reason = mpd_connection_get_error_message(conn_);
  if (mpd_connection_get_error(conn_) == MPD_ERROR_SERVER && mpd_connection_clear_error(conn_))
    throw MpdRefusal("MPD at " + address() + " refused: " + reason);
  throw LostConnection{reason};
}

// A kept connection may have been closed by MPD (its idle timeout, a restart): such a
// call reconnects and runs once more. A fresh connection that fails is reported.
// Whatever a call does may change what MPD plays: the kept status is asked for again.
// Each call on the kept connection waits only as long as the call of Quaverly has left.
template <class F>
auto MpdClient::withConnection(F&& call) {
  // Any command may change what MPD plays, so the cached now playing is discarded before it runs.
  if (nowPlaying_) nowPlaying_->drop();
  const bool kept = conn_ != nullptr;
  // A kept connection gets the call's remaining time clamped to between 1000 and 5000 ms: 300 left
  // gives 1000, -200 gives 1000, 8000 gives 5000. A kept connection therefore never throws Timeout
  // here.
  if (kept) mpd_connection_set_timeout(conn_, unsigned(std::clamp<long long>(leftMs(), kLeastWaitMs, kTimeoutMs)));
  else conn_ = connect();
  try {
    return call(conn_);
  } catch (const LostConnection& lost) {
    const std::string where = "MPD at " + address();
    disconnect();
    // A connection made just now is not tried twice. A kept one falls through to reconnect once.
    if (!kept) throw qvplayer::Unreachable(where, lost.reason);
  }
  // Second and last attempt. MpdRefusal and MpdError thrown by either attempt pass out unchanged.
  conn_ = connect();
  try {
    return call(conn_);
  } catch (const LostConnection& lost) {
    const std::string where = "MPD at " + address();
    disconnect();
    throw qvplayer::Unreachable(where, lost.reason);
  }
}

namespace {

// Any state other than play or pause, stop included, maps to Stopped. A negative song position
// means there is no current song, so songPos stays empty.
Status toStatus(const mpd_status* s) {
  Status out;
  switch (mpd_status_get_state(s)) {
    case MPD_STATE_PLAY: out.state = PlayState::Playing; break;
    case MPD_STATE_PAUSE: out.state = PlayState::Paused; break;
    default: out.state = PlayState::Stopped; break;
  }
  out.volume = mpd_status_get_volume(s);
  out.random = mpd_status_get_random(s);
  out.repeat = mpd_status_get_repeat(s);
  // Any single mode other than off counts as on.
  out.single = mpd_status_get_single_state(s) != MPD_SINGLE_OFF;
  out.elapsedMs = mpd_status_get_elapsed_ms(s);
  out.queueLength = mpd_status_get_queue_length(s);
  out.queueVersion = mpd_status_get_queue_version(s);
  if (const int pos = mpd_status_get_song_pos(s); pos >= 0) out.songPos = unsigned(pos);
  return out;
}

}  // namespace

Status MpdClient::status() {
  if (nowPlaying_) return statusAndSong().first;  // kept, or asked for to be kept
  return withConnection([this](mpd_connection* c) {
    mpd_status* s = mpd_run_status(c);
    check();
    const Status out = toStatus(s);
    mpd_status_free(s);
    return out;
  });
}

NowPlaying MpdClient::statusAndSong() {
  if (nowPlaying_) {
    // Connected first, so that an MPD out of reach costs one try, not one per connection.
    if (!conn_) conn_ = connect();
    if (auto kept = nowPlaying_->read()) return *kept;
  }
  NowPlaying now = withConnection([this](mpd_connection* c) {
    // The list answers with list_OK between commands, which lets mpd_response_next step from the
    // status answer to the current song's answer.
    mpd_command_list_begin(c, true);
    mpd_send_status(c);
    mpd_send_current_song(c);
    mpd_command_list_end(c);
    mpd_status* s = mpd_recv_status(c);
    check();
    const Status status = toStatus(s);
    mpd_status_free(s);
    std::optional<Song> song;
    // With no current song, the second answer holds no song and song stays empty.
    if (mpd_response_next(c)) {
      if (mpd_song* current = mpd_recv_song(c)) {
        song = toSong(current);
        mpd_song_free(current);
      }
    }
    mpd_response_finish(c);
    check();
    return NowPlaying{status, song};
  });
  // withConnection dropped the cache on entry, so it is refilled here with the fresh answer.
  if (nowPlaying_) nowPlaying_->fill(now.first, now.second);
  return now;
}

std::optional<Song> MpdClient::currentSong() {
  if (nowPlaying_) return statusAndSong().second;
  return withConnection([this](mpd_connection* c) -> std::optional<Song> {
    mpd_song* song = mpd_run_current_song(c);
    check();
    // A null song with no error means MPD has no current song.
    if (!song) return std::nullopt;
    Song out = toSong(song);
    mpd_song_free(song);
    return out;
  });
}

void MpdClient::play() {
  // The comma operator runs the command and then check in one expression, so each failure is
  // reported by the same call.
  withConnection([this](mpd_connection* c) { mpd_run_play(c), check(); });
}

void MpdClient::playPosition(unsigned position) {
  withConnection([&](mpd_connection* c) { mpd_run_play_pos(c, position), check(); });
}

void MpdClient::setPaused(bool paused) {
  withConnection([&](mpd_connection* c) { mpd_run_pause(c, paused), check(); });
}

void MpdClient::next() {
  withConnection([this](mpd_connection* c) { mpd_run_next(c), check(); });
}

void MpdClient::previous() {
  withConnection([this](mpd_connection* c) { mpd_run_previous(c), check(); });
}

void MpdClient::setVolume(unsigned volume) {
  withConnection([&](mpd_connection* c) { mpd_run_set_volume(c, volume), check(); });
}

void MpdClient::setRandom(bool on) {
  withConnection([&](mpd_connection* c) { mpd_run_random(c, on), check(); });
}

void MpdClient::setRepeat(bool repeat, bool single) {
  // Repeat and single go in one list, so a refusal of the first stops the second.
  runList([&](mpd_connection* c) {
    mpd_send_repeat(c, repeat), mpd_send_single_state(c, single ? MPD_SINGLE_ON : MPD_SINGLE_OFF);
  });
}

// Sends the commands as one list, so that MPD runs them together or stops at the first
// it refuses.
template <class F>
void MpdClient::runList(F&& send) {
  // The list is opened without list_OK because no per-command answers are read.
  // mpd_response_finish reads to the end, and check reports the first refusal.
  withConnection([&](mpd_connection* c) {
    mpd_command_list_begin(c, false);
    send(c);
    mpd_command_list_end(c);
    mpd_response_finish(c);
    check();
  });
}

void MpdClient::queueLibrary() {
  // Adding "/" adds the whole database after the clear.
  runList([](mpd_connection* c) { mpd_send_clear(c), mpd_send_add(c, "/"); });
}

void MpdClient::queuePlaylist(const std::string& name) {
  runList([&](mpd_connection* c) { mpd_send_clear(c), mpd_send_load(c, name.c_str()); });
}

std::vector<unsigned> MpdClient::queuePositions(const std::string& uri) {
  return withConnection([&](mpd_connection* c) {
    // Exact URI match over the queue, not the database.
    mpd_search_queue_songs(c, true);
    mpd_search_add_uri_constraint(c, MPD_OPERATOR_DEFAULT, uri.c_str());
    mpd_search_commit(c);
    std::vector<unsigned> positions;
    while (mpd_song* song = mpd_recv_song(c)) {
      positions.push_back(mpd_song_get_pos(song));
      mpd_song_free(song);
    }
    mpd_response_finish(c);
    check();
    std::sort(positions.begin(), positions.end());
    return positions;
  });
}

void MpdClient::addToQueue(const std::vector<std::string>& uris, std::optional<unsigned> position) {
  runList([&](mpd_connection* c) {
    for (size_t i = 0; i < uris.size(); ++i) {
      // Position plus index keeps the songs in order: position 3 with three URIs puts them at 3, 4
      // and 5.
      if (position) mpd_send_add_id_to(c, uris[i].c_str(), *position + unsigned(i));
      else mpd_send_add(c, uris[i].c_str());
    }
  });
}

void MpdClient::moveInQueue(unsigned from, unsigned to) {
  withConnection([&](mpd_connection* c) { mpd_run_move(c, from, to), check(); });
}

void MpdClient::deleteFromQueue(const std::vector<unsigned>& positions) {
  runList([&](mpd_connection* c) {
    // In descending order, each delete leaves the positions still to come unchanged. For example,
    // [5, 2]: deleting 5 does not move 2.
    for (unsigned position : positions) mpd_send_delete(c, position);
  });
}

void MpdClient::clearQueue() {
  withConnection([this](mpd_connection* c) { mpd_run_clear(c), check(); });
}

void MpdClient::seek(unsigned positionMs) {
  // Milliseconds become seconds, 90500 giving 90.5. False means an absolute position, not one
  // relative to the current.
  withConnection([&](mpd_connection* c) { mpd_run_seek_current(c, float(positionMs) / 1000.0f, false), check(); });
}

LibraryMarks MpdClient::libraryMarks(const std::string& ignoredPlaylist) {
  return withConnection([&](mpd_connection* c) {
    LibraryMarks marks;
    mpd_stats* stats = mpd_run_stats(c);
    check();
    marks.databaseUpdated = mpd_stats_get_db_update_time(stats);
    marks.songs = mpd_stats_get_number_of_songs(stats);
    marks.playTime = mpd_stats_get_db_play_time(stats);
    mpd_stats_free(stats);
    std::vector<std::pair<std::string, time_t>> playlists;
    mpd_send_list_playlists(c);
    while (mpd_playlist* pl = mpd_recv_playlist(c)) {
      // Leaving ignoredPlaylist out means its changes leave the digest as it was.
      if (mpd_playlist_get_path(pl) != ignoredPlaylist)
        playlists.emplace_back(mpd_playlist_get_path(pl), mpd_playlist_get_last_modified(pl));
      mpd_playlist_free(pl);
    }
    mpd_response_finish(c);
    check();
    // Sorting by name then time makes the digest independent of MPD's listing order.
    std::sort(playlists.begin(), playlists.end());
    uint64_t digest = 0xcbf29ce484222325ull;  // FNV-1a over names and times
    for (const auto& [name, modified] : playlists)
      for (const std::string& part : {name, std::to_string(modified)})
        for (unsigned char ch : part + '\n') digest = (digest ^ ch) * 0x100000001b3ull;
    // The playlist count leads, so three playlists give "3." followed by the reduced digest.
    marks.playlists = std::to_string(playlists.size()) + "." + std::to_string(digest % 1000000007);
    return marks;
  });
}

std::vector<std::string> MpdClient::storedPlaylists() {
  return withConnection([this](mpd_connection* c) {
    std::vector<std::string> names;
    mpd_send_list_playlists(c);
    while (mpd_playlist* pl = mpd_recv_playlist(c)) {
      names.emplace_back(mpd_playlist_get_path(pl));
      mpd_playlist_free(pl);
    }
    mpd_response_finish(c);
    check();
    return names;
  });
}

namespace {

// A null song can mean either the end or an error, so callers must call check afterwards.
std::vector<Song> receiveSongs(mpd_connection* c) {
  std::vector<Song> songs;
  while (mpd_song* song = mpd_recv_song(c)) {
    songs.push_back(toSong(song));
    mpd_song_free(song);
  }
  mpd_response_finish(c);
  return songs;
}

}  // namespace

std::vector<Song> MpdClient::queueSongs(unsigned start, unsigned end) {
  return withConnection([&](mpd_connection* c) {
    // end is exclusive: start 0 and end 10 give the first ten songs.
    mpd_send_list_queue_range_meta(c, start, end);
    auto songs = receiveSongs(c);
    check();
    return songs;
  });
}

std::vector<Song> MpdClient::playlistSongs(const std::string& name) {
  return withConnection([&](mpd_connection* c) {
    mpd_send_list_playlist_meta(c, name.c_str());
    auto songs = receiveSongs(c);
    check();
    return songs;
  });
}

std::vector<Song> MpdClient::allSongs() {
  return withConnection([this](mpd_connection* c) {
    std::vector<Song> songs;
    // An empty path lists the whole database. Directories and playlists come as entities too and
    // are skipped.
    mpd_send_list_all_meta(c, "");
    while (mpd_entity* entity = mpd_recv_entity(c)) {
      if (mpd_entity_get_type(entity) == MPD_ENTITY_TYPE_SONG) songs.push_back(toSong(mpd_entity_get_song(entity)));
      mpd_entity_free(entity);
    }
    mpd_response_finish(c);
    check();
    return songs;
  });
}

std::vector<Song> MpdClient::search(SearchField field, const std::string& term) {
  return withConnection([&](mpd_connection* c) {
    // False asks for a partial, case-insensitive match rather than an exact one.
    mpd_search_db_songs(c, false);
    mpd_search_add_tag_constraint(c, MPD_OPERATOR_DEFAULT, tagOf(field), term.c_str());
    mpd_search_commit(c);
    auto songs = receiveSongs(c);
    check();
    return songs;
  });
}

void MpdClient::setPlaylistSongs(const std::string& name, const std::vector<std::string>& uris) {
  withConnection([&](mpd_connection* c) {
    // A playlist that does not exist yet is made by its first song.
    if (!mpd_run_playlist_clear(c, name.c_str()) && mpd_connection_get_error(c) == MPD_ERROR_SERVER &&
        mpd_connection_get_server_error(c) == MPD_SERVER_ERROR_NO_EXIST)
      mpd_connection_clear_error(c);
    check();
  });
  // With no URIs, the playlist is left empty, or missing when it did not exist.
  if (!uris.empty())
    runList([&](mpd_connection* c) {
      for (const std::string& uri : uris) mpd_send_playlist_add(c, name.c_str(), uri.c_str());
    });
}

void MpdClient::appendToPlaylist(const std::string& name, const std::string& uri) {
  withConnection([&](mpd_connection* c) { mpd_run_playlist_add(c, name.c_str(), uri.c_str()), check(); });
}

// One picture in chunks: each answer carries the total size and the next chunk.
Picture MpdClient::readPicture(const std::string& uri, bool embedded) {
  // readPicture uses conn_ directly, so it must run inside withConnection. Each request's offset
  // is the number of bytes received so far. For example, with a total of 20000 in 8192-byte
  // chunks, the offsets are 0, 8192 and 16384, and the loop ends when 20000 bytes are held.
  Picture data;
  for (;;) {
    const unsigned offset = unsigned(data.size());
    if (embedded) mpd_send_readpicture(conn_, uri.c_str(), offset);
    else mpd_send_albumart(conn_, uri.c_str(), offset);
    mpd_pair* size = mpd_recv_pair_named(conn_, "size");
    if (!size) {  // no picture of this kind
      mpd_response_finish(conn_);
      check();
      return {};
    }
    const unsigned long total = std::strtoul(size->value, nullptr, 10);
    mpd_return_pair(conn_, size);
    mpd_pair* binary = mpd_recv_pair_named(conn_, "binary");
    const size_t length = binary ? std::strtoul(binary->value, nullptr, 10) : 0;
    if (binary) mpd_return_pair(conn_, binary);
    std::string chunk(length, '\0');
    // Reads exactly length bytes of picture data after the binary pair.
    if (length) mpd_recv_binary(conn_, chunk.data(), length);
    mpd_response_finish(conn_);
    check();
    data += chunk;
    // An empty chunk also ends the loop, so a total larger than what MPD sends cannot loop
    // forever.
    if (length == 0 || data.size() >= total) return data;
  }
}

Picture MpdClient::albumArt(const std::string& uri) {
  // The lambda ignores its connection because readPicture works on conn_.
  return withConnection([&](mpd_connection*) {
    // The embedded picture is tried first, then the folder's cover file. A refusal of one kind is
    // swallowed, while a lost connection still escapes, so withConnection can retry both.
    for (bool embedded : {true, false}) {
      try {
        if (Picture picture = readPicture(uri, embedded); !picture.empty()) return picture;
      } catch (const MpdRefusal&) {
        // no cover file, or a format MPD cannot read pictures from: try the next kind
      }
    }
    return Picture();
  });
}

}  // namespace qvmpd
