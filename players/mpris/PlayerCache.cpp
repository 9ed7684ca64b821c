#include "PlayerCache.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QStringList>
#include <algorithm>

#include "Unpack.h"

namespace qvmpris {

std::optional<QVariantMap> PlayerCache::read(const QDBusConnection& bus, const QString& service,
                                             const QString& interface) {
  QCoreApplication::processEvents();
  const qint64 maxAge = signalled_ ? kSignallingPlayerMaxAgeMs : kSilentPlayerMaxAgeMs;
  const auto copy = copies_.find(interface);
  if (copy == copies_.end() || !copy->second.filled || bus.name() != connection_ || service != service_ ||
      copy->second.age.elapsed() > maxAge)
    return std::nullopt;
  QVariantMap values = copy->second.values;
  if (&copy->second == &player_ && values.contains("Position")) values.insert("Position", positionNowUs());
  return values;
}

bool PlayerCache::listenTo(QDBusConnection& bus, const QString& service, const QString& owner) {
  if (bus.name() == connection_ && service == service_ && owner == owner_) return false;
  stopListening();
  connection_ = bus.name();
  service_ = service;
  owner_ = owner;
  bus.connect(owner, kObjectPath, kPropertiesInterface, "PropertiesChanged", this, SLOT(propertiesChanged(QDBusMessage)));
  bus.connect(owner, kObjectPath, kPlayerInterface, "Seeked", this, SLOT(seeked(QDBusMessage)));
  ownerWatch_ = std::make_unique<QDBusServiceWatcher>(service, bus, QDBusServiceWatcher::WatchForOwnerChange);
  connect(ownerWatch_.get(), &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { drop(); });
  return true;
}

void PlayerCache::drop() {
  for (auto& [interface, copy] : copies_) copy.filled = false;
}

void PlayerCache::stopListening() {
  drop();
  signalled_ = false;
  ownerWatch_.reset();
  if (owner_.isEmpty()) return;
  QDBusConnection bus(connection_);
  bus.disconnect(owner_, kObjectPath, kPropertiesInterface, "PropertiesChanged", this, SLOT(propertiesChanged(QDBusMessage)));
  bus.disconnect(owner_, kObjectPath, kPlayerInterface, "Seeked", this, SLOT(seeked(QDBusMessage)));
}

void PlayerCache::fill(const QString& interface, const QVariantMap& properties) {
  Copy& copy = copies_[interface];
  copy.values = properties;
  copy.age.start();
  copy.filled = true;
  if (&copy != &player_) return;
  positionUs_ = properties.value("Position").toLongLong();
  positionClock_.start();
}

// PropertiesChanged(interface, changed a{sv}, invalidated as).
void PlayerCache::propertiesChanged(const QDBusMessage& signal) {
  const QVariantList args = signal.arguments();
  if (args.size() < 3) return;
  signalled_ = true;
  const auto kept = copies_.find(args[0].toString());
  if (kept == copies_.end()) return;
  Copy& copy = kept->second;
  const QVariantMap changed = unpackVariant(args[1]).toMap();
  // A signal is taken in only at the next call, so when the position started or stopped
  // moving is not known: what moves it is asked for again, with the position.
  const bool movesPosition = &copy == &player_ && (changed.contains("Metadata") || changed.contains("PlaybackStatus") ||
                                                    changed.contains("Rate") || changed.contains("Position"));
  if (!unpackVariant(args[2]).toList().isEmpty() || movesPosition) copy.filled = false;
  if (!copy.filled) return;
  for (auto it = changed.begin(); it != changed.end(); ++it) copy.values.insert(it.key(), it.value());
}

// Seeked(position x): the position jumped. While playing it has moved on since, by a
// time not known, so it is asked for again.
void PlayerCache::seeked(const QDBusMessage& signal) {
  if (signal.arguments().isEmpty() || player_.values.value("PlaybackStatus").toString() == "Playing") {
    player_.filled = false;
    return;
  }
  positionUs_ = signal.arguments().first().toLongLong();
  positionClock_.start();
}

// Counted on from the last position known while playing, at the player's rate, and
// never past the end of the track.
qint64 PlayerCache::positionNowUs() const {
  qint64 us = positionUs_;
  if (player_.values.value("PlaybackStatus").toString() == "Playing") {
    bool known = false;
    const double rate = player_.values.value("Rate").toDouble(&known);
    us += qint64(double(positionClock_.nsecsElapsed() / 1000) * (known && rate > 0 ? rate : 1.0));
  }
  const qint64 lengthUs = player_.values.value("Metadata").toMap().value("mpris:length").toLongLong();
  return lengthUs > 0 ? std::min(us, lengthUs) : us;
}

}  // namespace qvmpris
