// The structured words of the desktop player: its queue is the list of the TrackList
// interface, which tracks join by their location in the library file.
#include <QDBusObjectPath>
#include <algorithm>

#include "ArtSource.h"
#include "CallWords.h"
#include "FileStamp.h"
#include "LibraryLocation.h"
#include "MprisPlayer.h"
#include "TrackArt.h"

namespace qvmpris {

using qvplayer::QueueHeader;
using qvplayer::Refused;

namespace {

// MPRIS: AddTrack after this path puts the track first.
constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

QVariant path(const QString& p) { return QVariant::fromValue(QDBusObjectPath(p)); }

// The list's paths change whenever the list does, so their digest is its version.
std::string versionOf(const QStringList& paths) { return std::to_string(qHash(paths.join('\n'))); }

}  // namespace

QStringList MprisPlayer::queuePaths() {
  if (!s.bus().hasInterface(kTrackListInterface)) throw Refused(notOffered("its play queue"));
  return trackPaths();
}

QueueHeader MprisPlayer::header(const QStringList& paths) {
  QueueHeader h{versionOf(paths), unsigned(paths.size()), std::nullopt};
  if (playbackStatus() != "Stopped") {
    const qsizetype at = paths.indexOf(currentTrack().id);
    if (at >= 0) h.current = unsigned(at);
  }
  return h;
}

void MprisPlayer::requireEditable() {
  if (!s.bus().get(kTrackListInterface, "CanEditTracks").value_or(false).toBool())
    throw Refused(notOffered("changes to its play queue"));
}

QString MprisPlayer::locationOf(const std::string& trackId) {
  const QString location = trackLocation(QString::fromStdString(s.env().library), QString::fromStdString(trackId));
  if (location.isEmpty()) throw Refused(qvplayer::noTrack(trackId));
  return location;
}

qvplayer::QueuePage MprisPlayer::queue(unsigned start, unsigned count) {
  const QStringList paths = queuePaths();
  qvplayer::QueuePage page{header(paths), start, {}};
  if (start >= unsigned(paths.size())) return page;
  for (const Track& t : tracksOf(paths.mid(start, count)))
    page.entries.push_back({t.id.toStdString(), t.title.toStdString(), t.artist.toStdString(), t.album.toStdString(),
                            t.lengthUs > 0 ? std::optional<unsigned>(unsigned(t.lengthUs / 1000)) : std::nullopt});
  return page;
}

// AddTrack puts each track right after the one given: added in reverse after one
// place, the tracks stand in order.
QueueHeader MprisPlayer::queueAdd(qvplayer::Insert where, const std::vector<std::string>& trackIds) {
  const QStringList paths = queuePaths();
  requireEditable();
  QStringList locations;
  for (const std::string& id : trackIds) locations << locationOf(id);
  QString after = kNoTrack;
  if (where == qvplayer::Insert::End && !paths.isEmpty()) after = paths.last();
  if (where == qvplayer::Insert::Next && playbackStatus() != "Stopped" && paths.contains(currentTrack().id))
    after = currentTrack().id;
  for (qsizetype i = locations.size(); i-- > 0;)
    s.bus().call(kTrackListInterface, "AddTrack", {locations[i], path(after), false});
  return header(trackPaths());
}

QueueHeader MprisPlayer::queueDelete(const std::vector<unsigned>& positions) {
  const QStringList paths = queuePaths();
  requireEditable();
  for (unsigned position : positions)
    if (position >= unsigned(paths.size())) throw Refused(qvplayer::noPosition(position, unsigned(paths.size())));
  for (unsigned position : positions) s.bus().call(kTrackListInterface, "RemoveTrack", {path(paths[position])});
  return header(trackPaths());
}

QueueHeader MprisPlayer::queueClear() {
  const QStringList paths = queuePaths();
  requireEditable();
  for (const QString& p : paths) s.bus().call(kTrackListInterface, "RemoveTrack", {path(p)});
  return header(trackPaths());
}

QueueHeader MprisPlayer::playQueue(unsigned position) {
  const QStringList paths = queuePaths();
  if (position >= unsigned(paths.size())) throw Refused(qvplayer::noPosition(position, unsigned(paths.size())));
  s.bus().call(kTrackListInterface, "GoTo", {path(paths[position])});
  return header(paths);
}

// An entry of the list is played where it stands; a track of the library file is
// found in the list by its location, else added after the current one and played.
QueueHeader MprisPlayer::playTrack(const std::string& trackId) {
  const QStringList paths = queuePaths();
  const qsizetype current = playbackStatus() != "Stopped" ? paths.indexOf(currentTrack().id) : -1;
  qsizetype found = -1;
  if (trackId.starts_with('/')) {
    found = paths.indexOf(QString::fromStdString(trackId));
    if (found < 0) throw Refused(qvplayer::noTrack(trackId));
  } else {
    const QString location = locationOf(trackId);
    const std::vector<Track> tracks = tracksOf(paths);
    for (qsizetype i = 0; i < std::min(qsizetype(tracks.size()), paths.size()); ++i) {
      if (tracks[size_t(i)].url != location) continue;
      if (found < 0 || (found <= current && i > current)) found = i;
    }
    if (found < 0) {
      requireEditable();
      const QString after = current >= 0 ? paths[current] : QString(kNoTrack);
      s.bus().call(kTrackListInterface, "AddTrack", {location, path(after), true});
      return header(trackPaths());
    }
  }
  s.bus().call(kTrackListInterface, "GoTo", {path(paths[found])});
  return header(paths);
}

// SetPosition names the track, so that a seek meant for one track never moves another.
void MprisPlayer::seek(unsigned positionMs) {
  if (playbackStatus() == "Stopped") throw Refused("Nothing is playing.");
  const QString track = currentTrack().id;
  if (!s.bus().call(kPlayerInterface, "SetPosition", {path(track), qlonglong(positionMs) * 1000}))
    throw Refused(notOffered("seeking"));
}

// Only tracks the player describes have a picture: the current one and those of its list.
std::string MprisPlayer::art(const std::string& trackId) {
  qvplayer::TrackArt kept(s.env().tempDir);
  if (const auto known = kept.kept(trackId)) return *known;
  const QString id = QString::fromStdString(trackId);
  QString url;
  if (const Track current = currentTrack(); current.id == id) url = current.artUrl;
  else if (trackPaths().contains(id))
    if (const std::vector<Track> listed = tracksOf({id}); !listed.empty()) url = listed.front().artUrl;
  const QByteArray picture = url.isEmpty() ? QByteArray() : pictureAt(url);
  return kept.keep(trackId, std::string_view(picture.constData(), size_t(picture.size())));
}

// The track database of a desktop player comes from the library file Quaverly names.
qvplayer::Changes MprisPlayer::changes(const std::string& mark) {
  if (s.env().library.empty()) throw qvplayer::NotOffered{};
  return qvplayer::libraryFileChanges(s.env().library, mark);
}

std::vector<std::string> MprisPlayer::capabilities() {
  std::vector<std::string> words{"art"};
  if (s.bus().get(kPlayerInterface, "CanSeek").value_or(true).toBool()) words.push_back("seek");
  if (!s.env().library.empty()) words.push_back("changes");
  if (s.bus().hasInterface(kTrackListInterface)) {
    for (const char* word : {"queue", "playqueue", "playtrack"}) words.push_back(word);
    if (s.bus().get(kTrackListInterface, "CanEditTracks").value_or(false).toBool())
      for (const char* word : {"queueadd", "queuedelete", "queueclear"}) words.push_back(word);
  }
  return words;
}

}  // namespace qvmpris
