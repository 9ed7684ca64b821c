/*
 * Lists the MPRIS players on the session bus. It collects the bus names under the prefix, keeps
 * one name per unique owner, asks each kept name for its Identity, and sorts by that identity.
 * Each listing opens its own named connection and drops it at the end.
 */
#include "ui/DesktopPlayers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QMap>
#include <algorithm>

namespace {

constexpr char kPrefix[] = "org.mpris.MediaPlayer2.";
constexpr int kIdentityTimeoutMs = 500;

QString identityOf(const QDBusConnection& bus, const QString& service) {
  QDBusMessage get = QDBusMessage::createMethodCall(service, "/org/mpris/MediaPlayer2",
                                                    "org.freedesktop.DBus.Properties", "Get");
  get << QStringLiteral("org.mpris.MediaPlayer2") << QStringLiteral("Identity");
  // Blocks for at most kIdentityTimeoutMs. An error reply, a time-out or a reply without arguments
  // gives an empty string, and the caller then uses the bus name.
  const QDBusMessage reply = bus.call(get, QDBus::Block, kIdentityTimeoutMs);
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
  // The Get reply carries a D-Bus variant, which is unwrapped before the string is taken.
  return reply.arguments().first().value<QDBusVariant>().variant().toString();
}

QList<DesktopPlayer> playersOn(const QDBusConnection& bus) {
  if (!bus.isConnected()) return {};
  QMap<QString, QString> byOwner;  // unique owner -> the shortest of its names
  for (const QString& service : bus.interface()->registeredServiceNames().value()) {
    if (!service.startsWith(kPrefix)) continue;
    const QString owner = bus.interface()->serviceOwner(service).value();
    const QString kept = byOwner.value(owner);
    // For example, "….vlc" and "….vlc.instance1234" share one owner, and "….vlc" stays whichever
    // of them comes first.
    if (kept.isEmpty() || service.size() < kept.size()) byOwner.insert(owner, service);
  }
  QList<DesktopPlayer> players;
  for (const QString& service : byOwner) {
    // sizeof counts the terminating NUL, hence the minus one: "org.mpris.MediaPlayer2.vlc" becomes
    // "vlc".
    const QString name = service.mid(int(sizeof kPrefix) - 1);
    const QString identity = identityOf(bus, service);
    players.append({name, identity.isEmpty() ? name : identity});
  }
  std::sort(players.begin(), players.end(),
            [](const DesktopPlayer& a, const DesktopPlayer& b) { return a.identity < b.identity; });
  return players;
}

}  // namespace

// A connection of its own for each listing, by the address of this moment, so the list
// follows a session bus that came (or changed) after Quaverly started.
QList<DesktopPlayer> desktopPlayers() {
  const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
  const QString connectionName = QStringLiteral("quaverly-desktop-players");
  const QList<DesktopPlayer> players =
      address.isEmpty() ? QList<DesktopPlayer>() : playersOn(QDBusConnection::connectToBus(address, connectionName));
  // Without this, connectToBus would hand back the old connection under this name instead of
  // connecting anew.
  QDBusConnection::disconnectFromBus(connectionName);
  return players;
}
