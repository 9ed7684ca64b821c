#pragma once
// The served player's copy of the desktop player's properties, so that a page costs no
// round trip to the player: one copy an interface (Player, Playlists), each filled by one
// GetAll, kept current by the player's
// PropertiesChanged and Seeked signals, with the position counted on from the last one
// read, its time, Rate and PlaybackStatus. Whatever may have changed unseen empties it,
// to be asked for again: another owner of the name, another bus connection, a command
// sent to the player, properties the player only says are invalid, and a change of what
// moves the position (track, status, rate, a seek while playing).
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QObject>
#include <QVariantMap>
#include <map>
#include <memory>
#include <optional>

#include "MprisBus.h"

namespace qvmpris {

// A player that has never sent PropertiesChanged may change unannounced: its copy is
// asked again after this long.
inline constexpr qint64 kSilentPlayerMaxAgeMs = 300;
// Even a player that signals is asked again after this long, in case it leaves some
// properties out of its signals.
inline constexpr qint64 kSignallingPlayerMaxAgeMs = 5000;

class PlayerCache : public QObject {
  Q_OBJECT

 public:
  // The properties of an interface of the player named service on bus, with Position
  // counted on to now; nothing when they must be asked for again. The signals received
  // meanwhile are taken in first, so that nothing older than them is ever answered.
  std::optional<QVariantMap> read(const QDBusConnection& bus, const QString& service, const QString& interface);
  // Starts listening to the signals of owner (the unique name behind service); true when
  // it was not listening to it yet, so a GetAll answered before may have missed a change.
  bool listenTo(QDBusConnection& bus, const QString& service, const QString& owner);
  // Takes what a GetAll of an interface of the owner listened to answered.
  void fill(const QString& interface, const QVariantMap& properties);
  void drop();

 private slots:
  void propertiesChanged(const QDBusMessage& signal);
  void seeked(const QDBusMessage& signal);

 private:
  struct Copy {
    QVariantMap values;
    QElapsedTimer age;
    bool filled = false;
  };

  qint64 positionNowUs() const;
  void stopListening();

  QString connection_, service_, owner_;
  std::unique_ptr<QDBusServiceWatcher> ownerWatch_;
  bool signalled_ = false;
  std::map<QString, Copy> copies_;  // by interface
  Copy& player_ = copies_[kPlayerInterface];
  qint64 positionUs_ = 0;
  QElapsedTimer positionClock_;
};

}  // namespace qvmpris
