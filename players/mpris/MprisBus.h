#pragma once
// The typed backend: one desktop player on the session bus, reached by its MPRIS bus
// name. Every call waits at most a short time, and all of one call of Quaverly together
// at most kCallLimitMs; a player that does not answer in time, and a bus that is not
// there, throw qvplayer::Unreachable, so that no call of Quaverly waits past its limit.
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "PlayerBackend.h"

namespace qvmpris {

inline constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char kPropertiesInterface[] = "org.freedesktop.DBus.Properties";
inline constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
inline constexpr char kRootInterface[] = "org.mpris.MediaPlayer2";
inline constexpr char kPlaylistsInterface[] = "org.mpris.MediaPlayer2.Playlists";
inline constexpr char kTrackListInterface[] = "org.mpris.MediaPlayer2.TrackList";

// The player failed; the text is shown to the visitor as it is.
class BusError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The chosen player is no longer on the bus: choose again and repeat the call.
class PlayerGone : public BusError {
 public:
  using BusError::BusError;
};

class PlayerCache;

// Everything one call of Quaverly asks of the bus ends within this: well inside
// Quaverly's own 10 seconds.
inline constexpr qint64 kCallLimitMs = 5500;

class MprisBus {
 public:
  // wanted: the part of the bus name after "org.mpris.MediaPlayer2."; empty: the player
  // that is playing, else the first one found.
  MprisBus(QString wanted, int timeoutMs);
  ~MprisBus();

  // From now on, the properties asked for together come from a copy kept current by the
  // player's signals (PlayerCache.h): for a process that answers many calls.
  void cachePlayerProperties();

  // Starts one call of Quaverly: the time its bus calls share starts now.
  void beginCall();

  // Finds the player again (it may have gone or another may have come); false when none
  // runs. A served player keeps its choice for a moment (kChoiceMaxAgeMs) unless forced:
  // a player that left is noticed by the call that finds it gone.
  bool choose(bool force = true);
  const QString& service() const { return service_; }

  // A property, or nothing when the player does not have it. Throws on a time-out.
  std::optional<QVariant> get(const char* interface, const QString& name);
  // Several properties in one round trip (GetAll), else, from a player that refuses
  // GetAll, asked one by one at once. They may come from the kept copy, which a set or a
  // call empties: the player's answer to a command shows.
  std::vector<std::optional<QVariant>> getAll(const char* interface, const QStringList& names);
  // Sets a property; false when the player refuses it.
  bool set(const char* interface, const QString& name, const QVariant& value);
  // Calls a method; the reply's arguments, or nothing when the player refuses the call.
  std::optional<QVariantList> call(const char* interface, const QString& method, const QVariantList& args = {});

  // The player's name for people ("mpv Media Player"), else its bus name.
  QString identity();
  // The player as a user reads it when it does not answer: "The desktop player vlc".
  std::string described() const;
  bool hasInterface(const char* interface);

 private:
  QDBusMessage send(const QDBusMessage& message);
  // How long the next bus call may wait: the call of Quaverly's time left, at most
  // timeoutMs_; throws Unreachable when none is left.
  int timeout() const;
  // The session bus, connected again when it was not there at the start.
  QDBusConnection& connected();
  QStringList playerNames();
  QDBusMessage getMessage(const char* interface, const QString& name) const;
  QDBusMessage getAllMessage(const char* interface) const;
  // GetAll from the kept copy, asked again when it cannot be trusted.
  std::optional<QVariantMap> cachedProperties(const char* interface);
  std::optional<QVariant> value(const QDBusMessage& reply) const;
  // Forgets what was learnt of the player after a while, so a player that restarted
  // under the same name is seen as it is now.
  void ageFacts();

  QDBusConnection bus_;
  int connections_ = 0;
  QString wanted_;
  int timeoutMs_;
  QString service_;
  // What rarely changes, kept for a few seconds: asked on every call it would double
  // the bus traffic of a page.
  QString factsOf_;
  QString introspection_;
  QString identity_;
  QElapsedTimer factsAge_;
  QElapsedTimer choiceAge_;
  QElapsedTimer callAge_;
  std::unique_ptr<PlayerCache> cache_;
};

}  // namespace qvmpris
