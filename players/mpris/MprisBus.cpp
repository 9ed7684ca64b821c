/*
 * Talks to one MPRIS player on the session bus, with every call bounded by timeout(), which
 * spreads kCallLimitMs over the calls made after beginCall. choose settles which service is meant:
 * the wanted name, or else the first sorted name, preferring one that reports Playing. Every reply
 * passes through value, which turns a vanished player into PlayerGone and a time-out into
 * Unreachable. After cachePlayerProperties, getAll reads a PlayerCache copy, and set and call
 * empty that copy before sending.
 */
#include "MprisBus.h"

#include <QDBusConnectionInterface>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <algorithm>
#include <vector>

#include "PlayerCache.h"
#include "Unpack.h"

namespace qvmpris {

namespace {

constexpr char kPrefix[] = "org.mpris.MediaPlayer2.";
// Identity and introspection are reset once they are older than this, even for the same service.
constexpr qint64 kFactsMaxAgeMs = 3000;
// How long a served player keeps its choice among several players: the bus's list of
// names costs a round trip on every call, and a player that starts playing beside
// another is still found within this time.
constexpr qint64 kChoiceMaxAgeMs = 1000;
// Reconnections append a counter to this name, as in "quaverly-mpris1".
constexpr char kConnectionName[] = "quaverly-mpris";

QDBusConnection sessionBus(const QString& name) {
  return QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
}

bool timedOut(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ErrorMessage &&
         (reply.errorName() == "org.freedesktop.DBus.Error.NoReply" ||
          reply.errorName() == "org.freedesktop.DBus.Error.Timeout");
}

// The player left, or the bus went away under it (a session bus that restarts).
bool gone(const QDBusMessage& reply) {
  return reply.type() == QDBusMessage::ErrorMessage &&
         (reply.errorName() == "org.freedesktop.DBus.Error.ServiceUnknown" ||
          reply.errorName() == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
          reply.errorName() == "org.freedesktop.DBus.Error.Disconnected");
}

}  // namespace

MprisBus::MprisBus(QString wanted, int timeoutMs)
    : bus_(sessionBus(kConnectionName)),
      wanted_(std::move(wanted)),
      timeoutMs_(timeoutMs) {}

MprisBus::~MprisBus() = default;

void MprisBus::cachePlayerProperties() { cache_ = std::make_unique<PlayerCache>(); }

void MprisBus::beginCall() { callAge_.start(); }

int MprisBus::timeout() const {
  if (!callAge_.isValid()) return timeoutMs_;
  // For example, with 5000 ms already spent and timeoutMs_ 2000, the next call may wait 500 ms;
  // before any beginCall, it may wait the full timeoutMs_.
  const qint64 left = kCallLimitMs - callAge_.elapsed();
  if (left <= 0) throw qvplayer::Unreachable(described(), "did not answer in time");
  return int(std::min<qint64>(left, timeoutMs_));
}

std::string MprisBus::described() const {
  if (service_.isEmpty()) return "The desktop player";
  // sizeof counts the terminating NUL, hence the minus one: "org.mpris.MediaPlayer2.vlc" yields
  // "vlc".
  return "The desktop player " + service_.mid(int(sizeof kPrefix) - 1).toStdString();
}

QDBusConnection& MprisBus::connected() {
  if (!bus_.isConnected()) {
    // A new name: the old connection stays registered under its name while referenced.
    const QString old = bus_.name();
    bus_ = sessionBus(kConnectionName + QString::number(++connections_));
    QDBusConnection::disconnectFromBus(old);
  }
  // The connection is still missing after a fresh attempt, so the bus itself is unreachable.
  if (!bus_.isConnected()) {
    const QString reason = bus_.lastError().message();
    throw qvplayer::Unreachable("The session bus", reason.isEmpty() ? "not found" : reason.toStdString());
  }
  return bus_;
}

QDBusMessage MprisBus::send(const QDBusMessage& message) {
  // value also throws PlayerGone; any other error reply is returned for the caller to test its
  // type.
  const QDBusMessage reply = bus_.call(message, QDBus::Block, timeout());
  value(reply);  // throws on a time-out
  return reply;
}

// Some players register a second "….instance<pid>" name for the same process; the
// names come sorted so that "the first one found" is the same from call to call.
QStringList MprisBus::playerNames() {
  QStringList names;
  for (const QString& name : connected().interface()->registeredServiceNames().value())
    if (name.startsWith(kPrefix)) names << name;
  names.sort();
  return names;
}

void MprisBus::ageFacts() {
  // Facts are kept while they belong to the same service and are younger than kFactsMaxAgeMs.
  if (factsOf_ == service_ && factsAge_.isValid() && factsAge_.elapsed() < kFactsMaxAgeMs) return;
  factsOf_ = service_;
  introspection_.clear();
  identity_.clear();
  factsAge_.start();
}

bool MprisBus::choose(bool force) {
  if (!force && !service_.isEmpty() && bus_.isConnected() && choiceAge_.isValid() &&
      choiceAge_.elapsed() < kChoiceMaxAgeMs)
    return true;
  choiceAge_.start();
  const QStringList names = playerNames();
  // The service is cleared first, so a wanted name that is not registered leaves it empty and
  // returns false.
  service_.clear();
  if (!wanted_.isEmpty()) {
    if (names.contains(kPrefix + wanted_)) service_ = kPrefix + wanted_;
    ageFacts();
    return !service_.isEmpty();
  }
  if (names.isEmpty()) return false;
  // The first sorted name is the choice when no player reports Playing.
  service_ = names.first();
  ageFacts();
  if (names.size() == 1) return true;
  // Asked of all players at once, so that one that hangs costs one time-out, not one each.
  std::vector<QDBusPendingCall> asked;
  for (const QString& name : names) {
    QDBusMessage m = QDBusMessage::createMethodCall(name, kObjectPath, kPropertiesInterface, "Get");
    m << QString(kPlayerInterface) << QStringLiteral("PlaybackStatus");
    // Each call gets the budget left at the moment it is sent, and all of them run at once.
    asked.push_back(bus_.asyncCall(m, timeout()));
  }
  for (size_t i = 0; i < asked.size(); ++i) {
    // Error replies are not passed to value here, so a hung or refusing player only counts as not
    // Playing.
    asked[i].waitForFinished();
    const QDBusMessage reply = asked[i].reply();
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
        unpackVariant(reply.arguments().first()).toString() == "Playing") {
      service_ = names[int(i)];
      ageFacts();
      break;
    }
  }
  // True even when none is playing, because service_ already holds the first name.
  return true;
}

QDBusMessage MprisBus::getMessage(const char* interface, const QString& name) const {
  QDBusMessage m = QDBusMessage::createMethodCall(service_, kObjectPath, kPropertiesInterface, "Get");
  m << QString(interface) << name;
  return m;
}

QDBusMessage MprisBus::getAllMessage(const char* interface) const {
  QDBusMessage m = QDBusMessage::createMethodCall(service_, kObjectPath, kPropertiesInterface, "GetAll");
  m << QString(interface);
  return m;
}

std::optional<QVariant> MprisBus::value(const QDBusMessage& reply) const {
  if (gone(reply)) throw PlayerGone(described() + " left the bus.");
  if (timedOut(reply)) throw qvplayer::Unreachable(described(), "did not answer in time");
  // Error replies other than gone or timed out, such as an unknown property, become nothing rather
  // than a throw.
  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return std::nullopt;
  return unpackVariant(reply.arguments().first());
}

std::optional<QVariant> MprisBus::get(const char* interface, const QString& name) {
  return value(bus_.call(getMessage(interface, name), QDBus::Block, timeout()));
}

std::optional<QVariantMap> MprisBus::cachedProperties(const char* interface) {
  // The kept copy is used only when it is fresh and belongs to this bus connection and this
  // service.
  if (std::optional<QVariantMap> kept = cache_->read(bus_, service_, interface)) return kept;
  const QDBusMessage m = getAllMessage(interface);
  QDBusMessage reply = bus_.call(m, QDBus::Block, timeout());
  // A change between this answer and the start of listening would go unseen: ask again.
  if (value(reply) && cache_->listenTo(bus_, service_, reply.service())) reply = bus_.call(m, QDBus::Block, timeout());
  const std::optional<QVariant> all = value(reply);
  if (!all) return std::nullopt;
  cache_->fill(interface, all->toMap());
  // Read back through the cache so that Position is counted on to the present moment.
  return cache_->read(bus_, service_, interface);
}

std::vector<std::optional<QVariant>> MprisBus::getAll(const char* interface, const QStringList& names) {
  std::optional<QVariantMap> properties;
  if (cache_) {
    properties = cachedProperties(interface);
  } else {
    if (const std::optional<QVariant> all = value(bus_.call(getAllMessage(interface), QDBus::Block, timeout())))
      properties = all->toMap();
  }
  if (properties) {
    std::vector<std::optional<QVariant>> values;
    for (const QString& name : names) {
      const auto it = properties->find(name);
      // A missing property becomes nothing in its place, so values stay aligned with names.
      values.push_back(it == properties->end() ? std::nullopt : std::optional<QVariant>(*it));
    }
    return values;
  }
  // GetAll gave nothing, so each property is asked for at once; a time-out in any of them throws
  // from value.
  std::vector<QDBusPendingCall> asked;
  for (const QString& name : names) asked.push_back(bus_.asyncCall(getMessage(interface, name), timeout()));
  std::vector<std::optional<QVariant>> values;
  for (QDBusPendingCall& call : asked) {
    call.waitForFinished();
    values.push_back(value(call.reply()));
  }
  return values;
}

bool MprisBus::set(const char* interface, const QString& name, const QVariant& value) {
  // Emptied before sending, so the next getAll shows the player's state after this command.
  if (cache_) cache_->drop();
  QDBusMessage m = QDBusMessage::createMethodCall(service_, kObjectPath, kPropertiesInterface, "Set");
  m << QString(interface) << name << QVariant::fromValue(QDBusVariant(value));
  return send(m).type() == QDBusMessage::ReplyMessage;
}

std::optional<QVariantList> MprisBus::call(const char* interface, const QString& method, const QVariantList& args) {
  if (cache_) cache_->drop();
  QDBusMessage m = QDBusMessage::createMethodCall(service_, kObjectPath, interface, method);
  m.setArguments(args);
  const QDBusMessage reply = send(m);
  if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
  return reply.arguments();
}

QString MprisBus::identity() {
  // An empty Identity is asked for again on each call; a non-empty one is kept until ageFacts
  // clears it.
  if (identity_.isEmpty()) identity_ = get(kRootInterface, "Identity").value_or(QVariant()).toString();
  return identity_.isEmpty() ? service_.mid(int(sizeof kPrefix) - 1) : identity_;
}

bool MprisBus::hasInterface(const char* interface) {
  if (introspection_.isEmpty()) {
    const QDBusMessage m =
        QDBusMessage::createMethodCall(service_, kObjectPath, "org.freedesktop.DBus.Introspectable", "Introspect");
    const QDBusMessage reply = send(m);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
      introspection_ = reply.arguments().first().toString();
  }
  // The quotes match an exact name attribute in the introspection XML; if introspection failed,
  // the answer is false and it is asked again next time.
  return introspection_.contains("\"" + QString(interface) + "\"");
}

}  // namespace qvmpris
