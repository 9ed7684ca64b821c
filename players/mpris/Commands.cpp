#include "Commands.h"

#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "ArtFile.h"
#include "ArtSource.h"
#include "CallWords.h"
#include "LibraryLocation.h"
#include "ReplyTexts.h"
#include "Text.h"
#include "Track.h"
#include "Unpack.h"

namespace qvmpris {

namespace {

using Args = std::vector<std::string_view>;
using qvplayer::arg;
using qvplayer::lower;

constexpr double kVolumeStep = 0.1;
constexpr qint64 kSettleMs = 1000;
// The current list of a player with the TrackList interface, beside its own playlists.
constexpr char kTrackListId[] = "0";

std::string text(const QString& s) { return s.toStdString(); }

std::string notOffered(Session& s, const std::string& what) {
  return text(s.bus().identity()) + " does not offer " + what + ".";
}

QString playbackStatus(Session& s) {
  return s.bus().get(kPlayerInterface, "PlaybackStatus").value_or(QVariant()).toString();
}

Track currentTrack(Session& s) {
  return trackFrom(s.bus().get(kPlayerInterface, "Metadata").value_or(QVariant()).toMap());
}

std::string artFor(Session& s, const Track& track) {
  const std::string& folder = s.env().tempDir;
  if (folder.empty()) return {};
  Memory& m = s.memory();
  // Kept as a digest: a data: URL can be megabytes long and hold line ends.
  const std::string key = track.artUrl.isEmpty() ? std::string() : std::to_string(qHash(track.artUrl));
  const bool placed = !m.artFile.empty() && QFile::exists(QString::fromStdString(folder + "/" + m.artFile));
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
    const QVariantList active = s.bus().get(kPlaylistsInterface, "ActivePlaylist").value_or(QVariant()).toList();
    if (active.size() == 2 && active[0].toBool()) {
      const QVariantList playlist = active[1].toList();
      if (playlist.size() >= 2) return {text(playlist[1].toString()), s.playlists().idFor(text(playlist[0].toString()))};
    }
  }
  return {text(s.bus().identity()), s.bus().hasInterface(kTrackListInterface) ? kTrackListId : ""};
}

std::string show(Session& s) {
  const auto values = s.bus().getAll(kPlayerInterface, {"PlaybackStatus", "Metadata", "Position"});
  if (values[0].value_or(QVariant()).toString() == "Stopped") return std::string(qvplayer::kNotPlaying);
  const Track track = trackFrom(values[1].value_or(QVariant()).toMap());
  const qint64 positionUs = values[2].value_or(QVariant()).toLongLong();
  const std::string time = qvplayer::minutesSeconds(positionUs / 1000) + " / " + qvplayer::minutesSeconds(track.lengthUs / 1000);
  const auto [playlistName, playlistId] = activePlaylist(s);
  std::string out;
  for (const std::string& field : {text(track.artist), text(track.title), text(track.album), text(track.genre),
                                   text(track.year), time, playlistName, playlistId, artFor(s, track)})
    qvplayer::appendField(out, field);
  return out;
}

std::string transport(Session& s, const char* method, const std::string& what) {
  if (!s.bus().call(kPlayerInterface, method)) return notOffered(s, what);
  return {};
}

// A player loads the next track after it answered Next or OpenUri (mpv shows the bare
// file name meanwhile, its tags and length a moment later), so the reply waits for the
// new track with its length, not longer than kSettleMs (a stream has no length).
void waitForAnotherTrack(Session& s, const Track& before) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < kSettleMs) {
    const Track now = currentTrack(s);
    if (now.lengthUs > 0 && (now.id != before.id || now.title != before.title)) return;
    QThread::msleep(20);
  }
}

std::string skip(Session& s, bool forward) {
  if (playbackStatus(s) == "Stopped") return std::string(qvplayer::kNotPlaying);
  const Track before = currentTrack(s);
  const std::string refused = forward ? transport(s, "Next", "next") : transport(s, "Previous", "previous");
  if (!refused.empty()) return refused;
  waitForAnotherTrack(s, before);
  return show(s);
}

std::string playPause(Session& s) {
  const std::string refused = transport(s, "PlayPause", "play/pause");
  return refused.empty() ? show(s) : refused;
}

std::string startPlay(Session& s) {
  if (playbackStatus(s) != "Playing") transport(s, "Play", "play");
  return show(s);
}

std::string volumeReply(double level, bool muted = false) {
  return "Volume " + std::to_string(int(std::lround(level * 100))) + (muted ? ", muted" : "");
}

std::optional<double> volume(Session& s) {
  const std::optional<QVariant> v = s.bus().get(kPlayerInterface, "Volume");
  if (!v || !v->canConvert<double>()) return std::nullopt;
  return v->toDouble();
}

std::string setLevel(Session& s, double level) {
  level = std::clamp(level, 0.0, 1.0);
  if (!s.bus().set(kPlayerInterface, "Volume", level)) return notOffered(s, "a volume control");
  s.memory().levelBeforeMute = -1;
  return volumeReply(level);
}

bool muted(Session& s, double level) { return level == 0 && s.memory().levelBeforeMute >= 0; }

std::string changeVolume(Session& s, double delta) {
  const std::optional<double> level = volume(s);
  if (!level) return notOffered(s, "a volume control");
  const double base = muted(s, *level) ? s.memory().levelBeforeMute : *level;
  return setLevel(s, std::round((base + delta) * 100) / 100);
}

std::string toggleMute(Session& s) {
  const std::optional<double> level = volume(s);
  if (!level) return notOffered(s, "a volume control");
  if (muted(s, *level)) return setLevel(s, s.memory().levelBeforeMute);
  if (!s.bus().set(kPlayerInterface, "Volume", 0.0)) return notOffered(s, "a volume control");
  s.memory().levelBeforeMute = *level;
  return volumeReply(*level, true);
}

std::string setVolume(Session& s, std::string_view typed) {
  bool ok = false;
  const int level = QString::fromUtf8(typed.data(), qsizetype(typed.size())).toInt(&ok);
  if (!ok) return "Volume takes a number from 0 to 100.";
  return setLevel(s, std::clamp(level, 0, 100) / 100.0);
}

std::string repeatWord(const QString& loopStatus) {
  if (loopStatus == "Track") return "one";
  if (loopStatus == "Playlist") return "all";
  return "off";
}

std::string stateReply(Session& s) {
  const QString status = playbackStatus(s);
  const std::string transportWord = status == "Playing" ? "playing" : status == "Paused" ? "paused" : "stopped";
  const bool shuffle = s.bus().get(kPlayerInterface, "Shuffle").value_or(false).toBool();
  const QString loop = s.bus().get(kPlayerInterface, "LoopStatus").value_or(QVariant()).toString();
  std::string out;
  for (const std::string& field : {transportWord, std::to_string(int(std::lround(volume(s).value_or(0) * 100))),
                                   std::string(shuffle ? "true" : "false"), repeatWord(loop)})
    qvplayer::appendField(out, field);
  return out;
}

// GetPlaylists(index, max count, order, reverse order) gives a(oss): path, name, icon.
QVariantList playerPlaylists(Session& s) {
  if (!s.bus().hasInterface(kPlaylistsInterface)) return {};
  const auto reply = s.bus().call(kPlaylistsInterface, "GetPlaylists",
                                  {0u, 10000u, QStringLiteral("Alphabetical"), false});
  if (!reply || reply->isEmpty()) return {};
  return unpackVariant(reply->first()).toList();
}

std::string listPlaylists(Session& s, std::string_view mode) {
  if (lower(mode) == "cdonly") return {};
  std::string out;
  if (s.bus().hasInterface(kTrackListInterface)) qvplayer::appendPlaylistEntry(out, kTrackListId, text(s.bus().identity()));
  for (const QVariant& entry : playerPlaylists(s)) {
    const QVariantList fields = entry.toList();
    if (fields.size() >= 2)
      qvplayer::appendPlaylistEntry(out, s.playlists().idFor(text(fields[0].toString())), text(fields[1].toString()));
  }
  if (out.empty()) return notOffered(s, "playlists");
  return out;
}

std::string playPlaylist(Session& s, const std::string& id) {
  if (id == kTrackListId && s.bus().hasInterface(kTrackListInterface)) {
    const QStringList tracks = unpackVariant(s.bus().get(kTrackListInterface, "Tracks").value_or(QVariant())).toStringList();
    if (!tracks.isEmpty())
      s.bus().call(kTrackListInterface, "GoTo", {QVariant::fromValue(QDBusObjectPath(tracks.first()))});
    return show(s);
  }
  const auto path = s.playlists().nameOf(id);
  if (!path || !s.bus().hasInterface(kPlaylistsInterface)) return qvplayer::noPlaylist(id);
  if (!s.bus().call(kPlaylistsInterface, "ActivatePlaylist", {QVariant::fromValue(QDBusObjectPath(QString::fromStdString(*path)))}))
    return qvplayer::noPlaylist(id);
  return show(s);
}

// GetTracksMetadata(ao) gives aa{sv}, one map a track, in the order asked.
std::vector<Track> trackList(Session& s) {
  const QVariantList paths = unpackVariant(s.bus().get(kTrackListInterface, "Tracks").value_or(QVariant())).toList();
  QList<QDBusObjectPath> asked;
  for (const QVariant& p : paths) asked << QDBusObjectPath(p.toString());
  const auto reply = s.bus().call(kTrackListInterface, "GetTracksMetadata", {QVariant::fromValue(asked)});
  std::vector<Track> tracks;
  if (!reply || reply->isEmpty()) return tracks;
  for (const QVariant& m : unpackVariant(reply->first()).toList()) tracks.push_back(trackFrom(m.toMap()));
  return tracks;
}

std::string showPlaylist(Session& s, const std::string& id) {
  if (id != kTrackListId || !s.bus().hasInterface(kTrackListInterface)) {
    if (s.playlists().nameOf(id)) return notOffered(s, "the tracks of its playlists") + std::string(qvplayer::kSeparator);
    return qvplayer::noPlaylist(id) + std::string(qvplayer::kSeparator);
  }
  std::string out;
  for (const Track& t : trackList(s)) qvplayer::appendListingLine(out, id, text(t.id), text(t.artist), text(t.title));
  return out + text(s.bus().identity());
}

// A track of the current list is played with GoTo; a track of the library file (from
// Quaverly's track database) is opened by its location.
std::string playSong(Session& s, const std::string& trackId) {
  if (trackId.starts_with('/')) {
    if (!s.bus().hasInterface(kTrackListInterface) ||
        !s.bus().call(kTrackListInterface, "GoTo", {QVariant::fromValue(QDBusObjectPath(QString::fromStdString(trackId)))}))
      return qvplayer::noTrack(trackId);
    return show(s);
  }
  const QString location = trackLocation(QString::fromStdString(s.env().library), QString::fromStdString(trackId));
  if (location.isEmpty()) return qvplayer::noTrack(trackId);
  const Track before = currentTrack(s);
  if (!s.bus().call(kPlayerInterface, "OpenUri", {location})) return notOffered(s, "opening a file");
  waitForAnotherTrack(s, before);
  return show(s);
}

std::string currentSongId(Session& s) {
  if (playbackStatus(s) == "Stopped") return {};
  return text(currentTrack(s).id);
}

std::string itunes(Session& s, const Args& args) {
  const std::string word = lower(arg(args, 0));
  const std::string first(arg(args, 1)), second(arg(args, 2));
  if (word == "show") return show(s);
  if (word == "next") return skip(s, true);
  if (word == "prev") return skip(s, false);
  if (word == "playpause") return playPause(s);
  if (word == "startplay") return startPlay(s);
  if (word == "volup") return changeVolume(s, kVolumeStep);
  if (word == "voldown") return changeVolume(s, -kVolumeStep);
  if (word == "mute") return toggleMute(s);
  if (word == "playplaylist") return playPlaylist(s, first);
  if (word == "playsong") return playSong(s, second);
  if (word == "showplaylist") return showPlaylist(s, first);
  if (word == "currentsongid") return currentSongId(s);
  if (word == "listpl") return listPlaylists(s, arg(args, 3));
  if (word == "search") return notOffered(s, "a search; load the track database to search");
  if (word == "libraryfile") return {};
  if (word == "state") return stateReply(s);
  if (word == "setvolume") return setVolume(s, first);
  return "Unknown command: " + std::string(arg(args, 0));
}

std::string qvresults(Session& s, const Args& args) {
  const std::string word = lower(arg(args, 0));
  if (word == "createplaylist" || word == "addtoplaylist") return notOffered(s, "a playlist of search results");
  if (word == "playresults") return show(s);
  return "Unknown command: " + std::string(arg(args, 0));
}

std::string plcontrol(Session& s, const Args& args) {
  const std::string word = lower(arg(args, 0)), value = lower(arg(args, 1));
  if (word == "shuffle") {
    if (value != "true" && value != "false") return "Shuffle takes true or false.";
    if (!s.bus().set(kPlayerInterface, "Shuffle", value == "true")) return notOffered(s, "shuffle");
    return value == "true" ? "Shuffle on" : "Shuffle off";
  }
  if (word == "repeat") {
    if (value != "off" && value != "all" && value != "one") return "Repeat takes off, all or one.";
    const QString loop = value == "one" ? "Track" : value == "all" ? "Playlist" : "None";
    if (!s.bus().set(kPlayerInterface, "LoopStatus", loop)) return notOffered(s, "repeat");
    return "Repeat " + value;
  }
  return "Unknown command: " + std::string(arg(args, 0));
}

// With no player on the bus, every word that shows something gets the stopped message.
std::string noPlayer(std::string_view scriptName, const Args& args) {
  const std::string word = lower(arg(args, 0));
  if (scriptName == "itunes" && (word == "currentsongid" || word == "libraryfile")) return {};
  return std::string(qvplayer::kNotPlaying);
}

}  // namespace

std::string answer(std::string_view scriptName, const Args& args, Session& session) {
  if (scriptName != "itunes" && scriptName != "qvresults" && scriptName != "plcontrol")
    return "Call this player as itunes, qvresults or plcontrol, not " + std::string(scriptName) + ".";
  try {
    if (!session.refresh()) return noPlayer(scriptName, args);
    if (scriptName == "itunes") return itunes(session, args);
    if (scriptName == "qvresults") return qvresults(session, args);
    return plcontrol(session, args);
  } catch (const BusError& e) {
    return e.what();
  }
}

}  // namespace qvmpris
