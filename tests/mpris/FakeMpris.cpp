// A small MPRIS player of our own for the tests, on the session bus named by
// DBUS_SESSION_BUS_ADDRESS: it plays nothing, keeps its state in memory and writes each
// call that changes something as one line to its log file, so a test sees what the
// player under test asked for. It answers every message itself, so it can send exactly
// the types a real player sends, or misbehave on purpose.
//
//   fake-mpris NAME LOGFILE [option ...]
//     identity=TEXT     the Identity ("Fake Player")
//     status=WORD       Playing, Paused or Stopped (Playing)
//     playlists         offer the Playlists interface (two playlists, the first active)
//     tracklist         offer the TrackList interface
//     editable          let its TrackList be changed (CanEditTracks, AddTrack, RemoveTrack)
//     noseek            CanSeek false, SetPosition refused
//     genrelist         xesam:genre and xesam:artist as lists of texts, not texts
//     bare              Metadata with only mpris:trackid
//     noshuffle         refuse Shuffle
//     novolume          no Volume property
//     artfrom=FILE      mpris:artUrl, the text of the file (a data: URL may be long)
//     nogetall          refuse Properties.GetAll, as some players do
//     hang              never answer a Get or GetAll
//     leave             leave the bus when asked for Metadata (alone or with GetAll),
//                       without answering
//     alias=NAME        also own org.mpris.MediaPlayer2.NAME, as players with a
//                       second "….instance<pid>" name do
//     signals           announce each change of the Player properties with
//                       PropertiesChanged, and a jump of the position with Seeked
//     invalidates       announce changes by name only (invalidated_properties)
//     logreads          also log each GetAll, as "GetAll INTERFACE"
//
// The tests change the player behind the back of the player under test through
// org.quaverly.FakeControl: SetTrack(i index), SetStatus(s), SetVolume(d), Seek(x µs),
// SetPlaylist(i index).
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFile>
#include <QStringList>
#include <cstdlib>

namespace {

struct Playlist {
  QDBusObjectPath path;
  QString name, icon;
};

struct FakeTrack {
  QString path, title, url;
};

struct MaybePlaylist {
  bool valid = false;
  Playlist playlist;
};

}  // namespace

Q_DECLARE_METATYPE(Playlist)
Q_DECLARE_METATYPE(MaybePlaylist)

QDBusArgument& operator<<(QDBusArgument& arg, const Playlist& p) {
  arg.beginStructure();
  arg << p.path << p.name << p.icon;
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, Playlist& p) {
  arg.beginStructure();
  arg >> p.path >> p.name >> p.icon;
  arg.endStructure();
  return arg;
}
QDBusArgument& operator<<(QDBusArgument& arg, const MaybePlaylist& m) {
  arg.beginStructure();
  arg << m.valid << m.playlist;
  arg.endStructure();
  return arg;
}
const QDBusArgument& operator>>(const QDBusArgument& arg, MaybePlaylist& m) {
  arg.beginStructure();
  arg >> m.valid >> m.playlist;
  arg.endStructure();
  return arg;
}

namespace {

constexpr char kPath[] = "/org/mpris/MediaPlayer2";
constexpr char kPlayer[] = "org.mpris.MediaPlayer2.Player";
constexpr char kRoot[] = "org.mpris.MediaPlayer2";
constexpr char kPlaylists[] = "org.mpris.MediaPlayer2.Playlists";
constexpr char kTrackList[] = "org.mpris.MediaPlayer2.TrackList";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";
constexpr char kControl[] = "org.quaverly.FakeControl";

class FakePlayer : public QDBusVirtualObject {
 public:
  FakePlayer(QString logPath, QStringList options) : logPath_(std::move(logPath)), options_(std::move(options)) {
    status_ = option("status", "Playing");
    playlists_ = {{QDBusObjectPath("/fake/playlist/road"), "Road & Rain", ""},
                  {QDBusObjectPath("/fake/playlist/quiet"), "Quiet \"Hours\"", ""}};
    const QStringList titles{"Mar Aberto", "Love <3", "Última"};
    for (int i = 0; i < titles.size(); ++i)
      tracks_ << FakeTrack{"/fake/track/" + QString::number(i + 1), titles[i],
                           "file:///music/track" + QString::number(i + 1) + ".flac"};
  }

  QString introspect(const QString&) const override {
    QString xml = "<interface name=\"org.mpris.MediaPlayer2\"/><interface name=\"org.mpris.MediaPlayer2.Player\"/>";
    if (has("playlists")) xml += "<interface name=\"org.mpris.MediaPlayer2.Playlists\"/>";
    if (has("tracklist")) xml += "<interface name=\"org.mpris.MediaPlayer2.TrackList\"/>";
    return xml;
  }

  bool handleMessage(const QDBusMessage& m, const QDBusConnection& bus) override {
    const QString iface = m.interface(), member = m.member();
    if (iface == "org.freedesktop.DBus.Introspectable")
      return bus.send(m.createReply("<node>" + introspect(kPath) + "</node>"));
    if (iface == kProperties && member == "Get") return get(m, bus);
    if (iface == kProperties && member == "GetAll" && !has("nogetall")) return getAll(m, bus);
    if (iface == kProperties && member == "Set") return set(m, bus);
    return call(m, bus);
  }

 private:
  bool has(const QString& word) const { return options_.contains(word); }
  QString option(const QString& key, const QString& fallback = {}) const {
    for (const QString& o : options_)
      if (o.startsWith(key + "=")) return o.mid(key.size() + 1);
    return fallback;
  }

  void log(const QString& line) {
    QFile file(logPath_);
    if (file.open(QIODevice::Append)) file.write(line.toUtf8() + "\n");
  }

  int indexOf(const QString& path) const {
    for (int i = 0; i < tracks_.size(); ++i)
      if (tracks_[i].path == path) return i;
    return -1;
  }

  QVariantMap metadata(int i) const {
    const FakeTrack track = tracks_.value(i);
    QVariantMap m{{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(track.path))}};
    if (has("bare")) return m;
    m.insert("xesam:title", track.title);
    m.insert("xesam:url", track.url);
    m.insert("xesam:album", "Costa");
    m.insert("mpris:length", qlonglong(222'000'000));
    m.insert("xesam:contentCreated", "2009-05-01T00:00:00Z");
    if (has("genrelist")) {
      m.insert("xesam:genre", QStringList{"Fado", "R&B"});
      m.insert("xesam:artist", QStringList{"Ana Lua", "Rui"});
    } else {
      m.insert("xesam:genre", "Fado");
      m.insert("xesam:artist", QStringList{"Ana Lua"});
    }
    if (const QString art = option("artfrom"); !art.isEmpty()) {
      QFile file(art);
      if (file.open(QIODevice::ReadOnly)) m.insert("mpris:artUrl", QString::fromUtf8(file.readAll()));
    }
    return m;
  }

  std::optional<QVariant> property(const QString& iface, const QString& name) const {
    if (iface == kRoot && name == "Identity") return option("identity", "Fake Player");
    if (iface == kPlayer) {
      if (name == "PlaybackStatus") return status_;
      if (name == "Metadata") return QVariant::fromValue(metadata(current_));
      if (name == "Position") return position_;
      if (name == "Volume" && !has("novolume")) return volume_;
      if (name == "Shuffle" && !has("noshuffle")) return shuffle_;
      if (name == "LoopStatus") return loop_;
    }
    if (iface == kPlaylists && has("playlists") && name == "ActivePlaylist")
      return QVariant::fromValue(MaybePlaylist{true, playlists_.at(active_)});
    if (iface == kTrackList && has("tracklist") && name == "Tracks") {
      QList<QDBusObjectPath> paths;
      for (const FakeTrack& t : tracks_) paths << QDBusObjectPath(t.path);
      return QVariant::fromValue(paths);
    }
    if (iface == kTrackList && has("tracklist") && name == "CanEditTracks") return has("editable");
    if (iface == kPlayer && name == "CanSeek") return !has("noseek");
    return std::nullopt;
  }

  bool get(const QDBusMessage& m, const QDBusConnection& bus) {
    if (has("hang")) ::sleep(3600);
    const QString iface = m.arguments().value(0).toString(), name = m.arguments().value(1).toString();
    if (has("leave") && name == "Metadata") std::_Exit(0);
    const std::optional<QVariant> value = property(iface, name);
    if (!value) return bus.send(m.createErrorReply("org.freedesktop.DBus.Error.InvalidArgs", "No such property " + name));
    return bus.send(m.createReply(QVariant::fromValue(QDBusVariant(*value))));
  }

  bool getAll(const QDBusMessage& m, const QDBusConnection& bus) {
    if (has("hang")) ::sleep(3600);
    const QString iface = m.arguments().value(0).toString();
    if (has("leave") && iface == kPlayer) std::_Exit(0);
    if (has("logreads")) log("GetAll " + iface);
    QVariantMap all;
    for (const char* name : {"Identity", "PlaybackStatus", "Metadata", "Position", "Volume", "Shuffle", "LoopStatus",
                             "ActivePlaylist", "Tracks"})
      if (const std::optional<QVariant> value = property(iface, name)) all.insert(name, *value);
    return bus.send(m.createReply(QVariant::fromValue(all)));
  }

  bool set(const QDBusMessage& m, const QDBusConnection& bus) {
    const QString name = m.arguments().value(1).toString();
    const QVariant value = m.arguments().value(2).value<QDBusVariant>().variant();
    if (name == "Volume" && !has("novolume")) volume_ = value.toDouble();
    else if (name == "Shuffle" && !has("noshuffle")) shuffle_ = value.toBool();
    else if (name == "LoopStatus") loop_ = value.toString();
    else return bus.send(m.createErrorReply("org.freedesktop.DBus.Error.PropertyReadOnly", name + " cannot be set"));
    log("Set " + name + " " + value.toString());
    announce(bus, kPlayer, {name});
    return bus.send(m.createReply());
  }

  bool call(const QDBusMessage& m, const QDBusConnection& bus) {
    const QString member = m.member();
    const QVariant first = m.arguments().value(0);
    if (m.interface() == kPlayer && member == "OpenUri") {
      log("OpenUri " + first.toString());
      return bus.send(m.createReply());
    }
    if (m.interface() == kPlayer && QStringList{"PlayPause", "Play", "Pause", "Next", "Previous"}.contains(member)) {
      if (member == "PlayPause") status_ = status_ == "Playing" ? "Paused" : "Playing";
      if (member == "Play") status_ = "Playing";
      if (member == "Next") current_ = std::min(current_ + 1, int(tracks_.size()) - 1);
      if (member == "Previous") current_ = std::max(current_ - 1, 0);
      log(member);
      announce(bus, kPlayer, {member == "Next" || member == "Previous" ? "Metadata" : "PlaybackStatus"});
      return bus.send(m.createReply());
    }
    if (m.interface() == kPlaylists && has("playlists") && member == "GetPlaylists") {
      log("GetPlaylists " + m.arguments().value(2).toString());
      return bus.send(m.createReply(QVariant::fromValue(playlists_)));
    }
    if (m.interface() == kPlaylists && has("playlists") && member == "ActivatePlaylist") {
      const QString path = first.value<QDBusObjectPath>().path();
      for (int i = 0; i < playlists_.size(); ++i)
        if (playlists_[i].path.path() == path) active_ = i;
      log("ActivatePlaylist " + path);
      announce(bus, kPlaylists, {"ActivePlaylist"});
      return bus.send(m.createReply());
    }
    if (m.interface() == kTrackList && has("tracklist") && member == "GetTracksMetadata") {
      QList<QVariantMap> tracks;
      for (const QDBusObjectPath& p : qdbus_cast<QList<QDBusObjectPath>>(first))
        if (indexOf(p.path()) >= 0) tracks << metadata(indexOf(p.path()));
      return bus.send(m.createReply(QVariant::fromValue(tracks)));
    }
    if (m.interface() == kTrackList && has("tracklist") && member == "GoTo") {
      const QString path = first.value<QDBusObjectPath>().path();
      if (indexOf(path) >= 0) current_ = indexOf(path);
      log("GoTo " + path);
      announce(bus, kPlayer, {"Metadata"});
      return bus.send(m.createReply());
    }
    if (m.interface() == kTrackList && has("editable") && member == "AddTrack") {
      const QString after = m.arguments().value(1).value<QDBusObjectPath>().path();
      const bool play = m.arguments().value(2).toBool();
      const QString uri = first.toString();
      const int at = indexOf(after) + 1;  // NoTrack: at the start
      tracks_.insert(at, FakeTrack{"/fake/track/" + QString::number(++added_ + 100), uri.section('/', -1), uri});
      if (at <= current_) ++current_;
      if (play) current_ = at;
      log("AddTrack " + uri + " " + after + (play ? " play" : ""));
      return bus.send(m.createReply());
    }
    if (m.interface() == kTrackList && has("editable") && member == "RemoveTrack") {
      const QString path = first.value<QDBusObjectPath>().path();
      const int at = indexOf(path);
      if (at >= 0) tracks_.removeAt(at);
      if (at >= 0 && at < current_) --current_;
      current_ = std::min(current_, int(tracks_.size()) - 1);
      log("RemoveTrack " + path);
      return bus.send(m.createReply());
    }
    if (m.interface() == kPlayer && member == "SetPosition" && !has("noseek")) {
      const QString path = first.value<QDBusObjectPath>().path();
      if (path == tracks_.value(current_).path) position_ = m.arguments().value(1).toLongLong();
      log("SetPosition " + path + " " + QString::number(m.arguments().value(1).toLongLong()));
      return bus.send(m.createReply());
    }
    if (m.interface() == kControl) return control(m, bus);
    return bus.send(m.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", "No method " + member));
  }

  // A change the player makes on its own (the track ends, someone uses its window),
  // announced as a real player does when asked to.
  bool control(const QDBusMessage& m, const QDBusConnection& bus) {
    const QString member = m.member();
    const QVariant first = m.arguments().value(0);
    if (member == "Seek") {
      position_ = first.toLongLong();
      if (has("signals")) bus.send(QDBusMessage::createSignal(kPath, kPlayer, "Seeked") << position_);
      return bus.send(m.createReply());
    }
    if (member == "SetPlaylist") {
      active_ = first.toInt();
      announce(bus, kPlaylists, {"ActivePlaylist"});
      return bus.send(m.createReply());
    }
    if (member == "SetTrack") current_ = first.toInt();
    else if (member == "SetStatus") status_ = first.toString();
    else if (member == "SetVolume") volume_ = first.toDouble();
    else return bus.send(m.createErrorReply("org.freedesktop.DBus.Error.UnknownMethod", "No method " + member));
    announce(bus, kPlayer, {member == "SetTrack" ? "Metadata" : member == "SetStatus" ? "PlaybackStatus" : "Volume"});
    return bus.send(m.createReply());
  }

  // PropertiesChanged(interface, changed, invalidated), sent before the reply to the
  // call that made the change, as players do.
  void announce(const QDBusConnection& bus, const char* iface, const QStringList& names) const {
    if (!has("signals")) return;
    QVariantMap changed;
    QStringList invalidated;
    for (const QString& name : names) {
      if (has("invalidates")) invalidated << name;
      else if (const std::optional<QVariant> value = property(iface, name)) changed.insert(name, *value);
    }
    bus.send(QDBusMessage::createSignal(kPath, kProperties, "PropertiesChanged") << QString(iface) << changed << invalidated);
  }

  QString logPath_;
  QStringList options_;
  QString status_;
  double volume_ = 0.5;
  bool shuffle_ = false;
  QString loop_ = "None";
  qlonglong position_ = 67'000'000;
  int current_ = 0;
  int active_ = 0;
  int added_ = 0;
  QList<Playlist> playlists_;
  QList<FakeTrack> tracks_;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) return 2;
  qDBusRegisterMetaType<Playlist>();
  qDBusRegisterMetaType<MaybePlaylist>();
  qDBusRegisterMetaType<QList<Playlist>>();
  qDBusRegisterMetaType<QList<QDBusObjectPath>>();
  qDBusRegisterMetaType<QList<QVariantMap>>();
  FakePlayer player(args[2], args.mid(3));
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.registerVirtualObject(kPath, &player) || !bus.registerService("org.mpris.MediaPlayer2." + args[1])) return 1;
  for (const QString& option : args.mid(3))
    if (option.startsWith("alias=") && !bus.registerService("org.mpris.MediaPlayer2." + option.mid(6))) return 1;
  return app.exec();
}
