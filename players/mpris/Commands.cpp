/*
 * Answers Quaverly's calls for a desktop player reached over D-Bus through MPRIS. MprisPlayer
 * methods read Player properties, or call Player, TrackList or Playlists methods, through the
 * session's bus, and turn the results into the shared reply texts. Optional interfaces are tested
 * with hasInterface before use, and a refused call becomes a "does not offer" message. Methods
 * that change the track wait for the player to settle and then reply with show(). answer refreshes
 * the session, retries on another player when the chosen one leaves mid-call, and turns bus and
 * reach failures into replies.
 */
#include "Commands.h"

#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cmath>

#include "ArtFile.h"
#include "ArtSource.h"
#include "CallWords.h"
#include "Dispatch.h"
#include "LibraryLocation.h"
#include "MprisPlayer.h"
#include "Records.h"
#include "ReplyTexts.h"
#include "StructuredWords.h"
#include "Text.h"
#include "Unpack.h"

namespace qvmpris {

namespace {

using Args = std::vector<std::string_view>;
using qvplayer::arg;
using qvplayer::lower;

// The longest wait for a new track, in ms; polled every 20 ms, that is about 50 reads of Metadata.
constexpr qint64 kSettleMs = 1000;

std::string text(const QString& s) { return s.toStdString(); }

// Reuses the art file placed for the same art URL while that file still exists; otherwise it
// places the picture anew. The URL digest and the file name go into the memory, so later calls,
// even from another process, can reuse them. Without a temp folder there is no art.
std::string artFor(Session& s, const Track& track) {
  const std::string& folder = s.env().tempDir;
  if (folder.empty()) return {};
  Memory& m = s.memory();
  // Kept as a digest: a data: URL can be megabytes long and hold line ends.
  const std::string key = track.artUrl.isEmpty() ? std::string() : std::to_string(qHash(track.artUrl));
  const bool placed = !m.artFile.empty() && QFile::exists(QString::fromStdString(folder + "/" + m.artFile));
  // An equal key with an empty art file also counts as settled, so a picture that could not be had
  // is not fetched again; an empty key never matches, so a track without art goes through placeArt
  // with no bytes at each call.
  if (m.artUrl == key && (placed || m.artFile.empty()) && !key.empty()) return m.artFile;
  const QByteArray picture = key.empty() ? QByteArray() : pictureAt(track.artUrl);
  m.artFile = qvplayer::placeArt(folder, std::string_view(picture.constData(), size_t(picture.size())));
  m.artUrl = key;
  return m.artFile;
}

// The active playlist, when the player has the Playlists interface and one is active:
// ActivePlaylist is (b(oss)), the flag telling whether the structure means anything.
std::pair<std::string, std::string> activePlaylist(Session& s) {
  if (s.bus().hasInterface(kPlaylistsInterface)) {
    // getAll answers in the order of the names asked, so [0] is ActivePlaylist; a missing value
    // becomes an empty list.
    const QVariantList active = s.bus().getAll(kPlaylistsInterface, {"ActivePlaylist"})[0].value_or(QVariant()).toList();
    if (active.size() == 2 && active[0].toBool()) {
      const QVariantList playlist = active[1].toList();
      // playlist[0] is the object path, mapped to a stable id; playlist[1] is the name.
      if (playlist.size() >= 2) return {text(playlist[1].toString()), s.playlists().idFor(text(playlist[0].toString()))};
    }
  }
  // Without an active playlist the player's identity names the current track list, with the
  // track-list id only when TrackList is offered.
  return {text(s.bus().identity()), s.bus().hasInterface(kTrackListInterface) ? kTrackListId : ""};
}

// GetPlaylists(index, max count, order, reverse order) gives a(oss): path, name, icon.
QVariantList playerPlaylists(Session& s) {
  if (!s.bus().hasInterface(kPlaylistsInterface)) return {};
  // Asks for up to 10000 playlists from index 0, in alphabetical order, not reversed.
  const auto reply = s.bus().call(kPlaylistsInterface, "GetPlaylists",
                                  {0u, 10000u, QStringLiteral("Alphabetical"), false});
  if (!reply || reply->isEmpty()) return {};
  return unpackVariant(reply->first()).toList();
}

}  // namespace

std::string MprisPlayer::notOffered(const std::string& what) {
  // With identity "Player" and what "shuffle" this gives "Player does not offer shuffle.".
  return text(s.bus().identity()) + " does not offer " + what + ".";
}

QString MprisPlayer::playbackStatus() {
  // A missing property gives an empty string, which equals none of the status names tested by
  // callers.
  return s.bus().get(kPlayerInterface, "PlaybackStatus").value_or(QVariant()).toString();
}

Track MprisPlayer::currentTrack() {
  return trackFrom(s.bus().get(kPlayerInterface, "Metadata").value_or(QVariant()).toMap());
}

QStringList MprisPlayer::trackPaths() {
  if (!s.bus().hasInterface(kTrackListInterface)) return {};
  // Tracks holds object paths; unpackVariant unwraps the D-Bus value before it becomes a string
  // list.
  return unpackVariant(s.bus().get(kTrackListInterface, "Tracks").value_or(QVariant())).toStringList();
}

// GetTracksMetadata(ao) gives aa{sv}, one map a track, in the order asked.
std::vector<Track> MprisPlayer::tracksOf(const QStringList& paths) {
  QList<QDBusObjectPath> asked;
  for (const QString& p : paths) asked << QDBusObjectPath(p);
  const auto reply = s.bus().call(kTrackListInterface, "GetTracksMetadata", {QVariant::fromValue(asked)});
  std::vector<Track> tracks;
  if (!reply || reply->isEmpty()) return tracks;
  for (const QVariant& m : unpackVariant(reply->first()).toList()) tracks.push_back(trackFrom(m.toMap()));
  return tracks;
}

// A player loads the next track after it answered Next or OpenUri (mpv shows the bare
// file name meanwhile, its tags and length a moment later), so the reply waits for the
// new track with its length, not longer than kSettleMs (a stream has no length).
void MprisPlayer::waitForAnotherTrack(const Track& before) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kSettleMs) {
    const Track now = currentTrack();
    // The same id and title count as the old track even once a length shows; when the time runs
    // out the loop just ends and show() reports whatever is current.
    if (now.lengthUs > 0 && (now.id != before.id || now.title != before.title)) return;
    QThread::msleep(20);
  }
}

std::string MprisPlayer::show() {
  const auto values = s.bus().getAll(kPlayerInterface, {"PlaybackStatus", "Metadata", "Position"});
  // A stopped player gets the not-playing text without its track being read.
  if (values[0].value_or(QVariant()).toString() == "Stopped") return std::string(qvplayer::kNotPlaying);
  const Track track = trackFrom(values[1].value_or(QVariant()).toMap());
  const qint64 positionUs = values[2].value_or(QVariant()).toLongLong();
  // MPRIS gives microseconds: a Position of 83000000 becomes 83000 ms for minutesSeconds.
  const std::string time = qvplayer::minutesSeconds(positionUs / 1000) + " / " + qvplayer::minutesSeconds(track.lengthUs / 1000);
  const auto [playlistName, playlistId] = activePlaylist(s);
  std::string out;
  // The same nine fields in the same order as the MPD player's now-playing reply.
  for (const std::string& field : {text(track.artist), text(track.title), text(track.album), text(track.genre),
                                   text(track.year), time, playlistName, playlistId, artFor(s, track)})
    qvplayer::appendField(out, field);
  return out;
}

namespace {

std::string transport(Session& s, MprisPlayer& p, const char* method, const std::string& what) {
  // A call that fails or is refused gives the not-offered text; an empty string means it went
  // through.
  if (!s.bus().call(kPlayerInterface, method)) return p.notOffered(what);
  return {};
}

}  // namespace

std::string MprisPlayer::skip(bool forward) {
  if (playbackStatus() == "Stopped") return std::string(qvplayer::kNotPlaying);
  const Track before = currentTrack();
  // A refused Next or Previous is answered at once, without the wait.
  const std::string refused = forward ? transport(s, *this, "Next", "next") : transport(s, *this, "Previous", "previous");
  if (!refused.empty()) return refused;
  waitForAnotherTrack(before);
  return show();
}

std::string MprisPlayer::playPause() {
  const std::string refused = transport(s, *this, "PlayPause", "play/pause");
  return refused.empty() ? show() : refused;
}

std::string MprisPlayer::startPlay() {
  // Play is sent only when not already playing, and a refusal is ignored: the reply shows the
  // state either way.
  if (playbackStatus() != "Playing") transport(s, *this, "Play", "play");
  return show();
}

std::string MprisPlayer::playPlaylist(const std::string& id) {
  // The track list is played by going to its first track; an empty list only shows the current
  // state.
  if (id == kTrackListId && s.bus().hasInterface(kTrackListInterface)) {
    const QStringList tracks = trackPaths();
    if (!tracks.isEmpty())
      s.bus().call(kTrackListInterface, "GoTo", {QVariant::fromValue(QDBusObjectPath(tracks.first()))});
    return show();
  }
  // Other ids map back to the object path they were made from; an unknown id, a player without
  // Playlists or a refused activation all give the no-playlist reply.
  const auto path = s.playlists().nameOf(id);
  if (!path || !s.bus().hasInterface(kPlaylistsInterface)) return qvplayer::noPlaylist(id);
  if (!s.bus().call(kPlaylistsInterface, "ActivatePlaylist", {QVariant::fromValue(QDBusObjectPath(QString::fromStdString(*path)))}))
    return qvplayer::noPlaylist(id);
  return show();
}

// A track of the current list is played with GoTo; a track of the library file (from
// Quaverly's track database) is opened by its location.
std::string MprisPlayer::playSong(const std::string&, const std::string& trackId) {
  // Ids starting with '/' are object paths of the track list; any other id is a library track id,
  // resolved to a location.
  if (trackId.starts_with('/')) {
    if (!s.bus().hasInterface(kTrackListInterface) ||
        !s.bus().call(kTrackListInterface, "GoTo", {QVariant::fromValue(QDBusObjectPath(QString::fromStdString(trackId)))}))
      return qvplayer::noTrack(trackId);
    return show();
  }
  const QString location = trackLocation(QString::fromStdString(s.env().library), QString::fromStdString(trackId));
  if (location.isEmpty()) return qvplayer::noTrack(trackId);
  // The old track is read before OpenUri so that waitForAnotherTrack can tell the new one apart.
  const Track before = currentTrack();
  if (!s.bus().call(kPlayerInterface, "OpenUri", {location})) return notOffered("opening a file");
  waitForAnotherTrack(before);
  return show();
}

std::string MprisPlayer::showPlaylist(const std::string& id) {
  if (id != kTrackListId || !s.bus().hasInterface(kTrackListInterface)) {
    // Only the track list can be listed; both refusals end with the separator, as a listing does.
    if (s.playlists().nameOf(id)) return notOffered("the tracks of its playlists") + std::string(qvplayer::kSeparator);
    return qvplayer::noPlaylist(id) + std::string(qvplayer::kSeparator);
  }
  std::string out;
  for (const Track& t : tracksOf(trackPaths())) qvplayer::appendListingLine(out, id, text(t.id), text(t.artist), text(t.title));
  // The listing ends with the player's identity, the name the track list shows with in
  // listPlaylists.
  return out + qvplayer::withoutSeparator(text(s.bus().identity()));
}

std::string MprisPlayer::currentSongId() {
  // A stopped player has no current song id, so the reply is empty.
  if (playbackStatus() == "Stopped") return {};
  return text(currentTrack().id);
}

// A desktop player's audio CDs are not told apart from its other playlists.
std::string MprisPlayer::listPlaylists(bool audioCdsOnly) {
  if (audioCdsOnly) return {};
  std::string out;
  // The track list comes first, named after the player.
  if (s.bus().hasInterface(kTrackListInterface)) qvplayer::appendPlaylistEntry(out, kTrackListId, text(s.bus().identity()));
  for (const QVariant& entry : playerPlaylists(s)) {
    const QVariantList fields = entry.toList();
    // Entries with fewer than two fields are skipped; fields[0] is the object path, mapped to a
    // stable id, and fields[1] is the name.
    if (fields.size() >= 2)
      qvplayer::appendPlaylistEntry(out, s.playlists().idFor(text(fields[0].toString())), text(fields[1].toString()));
  }
  // With neither a track list nor playlists the reply is the not-offered text, not an empty list.
  if (out.empty()) return notOffered("playlists");
  return out;
}

std::string MprisPlayer::search(const std::string&, qvplayer::SearchField, bool) {
  return notOffered("a search; load the track database to search");
}

qvplayer::PlayerStatus MprisPlayer::status() {
  const auto values = s.bus().getAll(kPlayerInterface, {"PlaybackStatus", "Volume", "Shuffle", "LoopStatus"});
  const QString playback = values[0].value_or(QVariant()).toString();
  const qvplayer::Transport transport = playback == "Playing"  ? qvplayer::Transport::Playing
                                        : playback == "Paused" ? qvplayer::Transport::Paused
                                                               : qvplayer::Transport::Stopped;
  std::optional<int> volume;
  // MPRIS volume runs from 0.0 to 1.0: 0.456 becomes 46; a missing or unconvertible value leaves
  // the volume unknown.
  if (values[1] && values[1]->canConvert<double>()) volume = int(std::lround(values[1]->toDouble() * 100));
  const QString loop = values[3].value_or(QVariant()).toString();
  // Track maps to One, Playlist to All, and anything else, a missing value included, to Off.
  const qvplayer::Repeat repeat = loop == "Track"      ? qvplayer::Repeat::One
                                  : loop == "Playlist" ? qvplayer::Repeat::All
                                                       : qvplayer::Repeat::Off;
  // A missing Shuffle reads as off.
  return {transport, volume, values[2].value_or(false).toBool(), repeat};
}

std::optional<int> MprisPlayer::setVolume(int level) {
  // 75 is sent as 0.75; the level asked for is returned, not read back from the player.
  if (!s.bus().set(kPlayerInterface, "Volume", level / 100.0)) return std::nullopt;
  return level;
}

std::string MprisPlayer::setShuffle(bool on) {
  return s.bus().set(kPlayerInterface, "Shuffle", on) ? std::string() : notOffered("shuffle");
}

std::string MprisPlayer::setRepeat(qvplayer::Repeat repeat) {
  // The reverse of the mapping in status(), with None for Off.
  const QString loop = repeat == qvplayer::Repeat::One ? "Track" : repeat == qvplayer::Repeat::All ? "Playlist" : "None";
  return s.bus().set(kPlayerInterface, "LoopStatus", loop) ? std::string() : notOffered("repeat");
}

namespace {

// With no player on the bus, every word that shows something gets the stopped message,
// and the structured words say that there is none.
std::string noPlayer(std::string_view scriptName, const Args& args) {
  const std::string word = lower(arg(args, 0));
  // currentsongid and libraryfile answer empty and capabilities answers with the bare word; every
  // other itunes word with a structured form gets a message reply.
  if (scriptName == "itunes" && (word == "currentsongid" || word == "libraryfile")) return {};
  if (scriptName == "itunes" && word == "capabilities") return "capabilities";
  if (scriptName == "itunes" && qvplayer::isStructuredWord(word)) return qvplayer::messageReply("No desktop player is running.");
  return std::string(qvplayer::kNotPlaying);
}

}  // namespace

std::string answer(std::string_view scriptName, const Args& args, Session& session) {
  MprisPlayer player(session);
  // Calls that are not script names go straight to dispatch, without a refresh.
  if (!qvplayer::isScriptName(scriptName)) return qvplayer::dispatch(player, scriptName, args);
  try {
    try {
      // A false refresh means no player is on the bus, which gets the noPlayer reply.
      if (!session.refresh()) return noPlayer(scriptName, args);
      return qvplayer::dispatch(player, scriptName, args);
    } catch (const PlayerGone&) {
      // The player chosen a moment ago has left the bus: answer from the one there now.
      if (!session.refresh(true)) return noPlayer(scriptName, args);
      return qvplayer::dispatch(player, scriptName, args);
    }
  } catch (const BusError& e) {
    // A bus error becomes a failure reply for this script and its words, while an unreachable
    // player gets its own reply naming where it was sought and why.
    return qvplayer::failureReply(scriptName, args, e.what());
  } catch (const qvplayer::Unreachable& e) {
    return qvplayer::unreachableReply(e.where(), e.reason());
  }
}

}  // namespace qvmpris
