#include "server/ForwardedHeaders.h"

#include <QRegularExpression>
#include <QStringList>
#include <optional>

namespace forwarded {
namespace {

// What one proxy said of the request it received: from whom, over which scheme, for
// which host (an element of Forwarded, or an entry of X-Forwarded-For).
struct Hop {
  QString forValue, proto, host;
};

// Splits at the separator outside quoted strings (RFC 7230 3.2.6), keeping the quotes.
QStringList splitOutsideQuotes(const QString& text, QChar separator) {
  QStringList parts;
  QString part;
  bool quoted = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (quoted && c == '\\' && i + 1 < text.size()) {
      part += c;
      part += text[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == separator && !quoted) {
      parts << part.trimmed();
      part.clear();
      continue;
    }
    part += c;
  }
  parts << part.trimmed();
  return parts;
}

QString unquoted(QString value) {
  value = value.trimmed();
  if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"')) return value;
  QString plain;
  for (qsizetype i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\' && i + 2 < value.size()) ++i;
    plain += value[i];
  }
  return plain;
}

// Every value of the header, in order, as one comma-separated list.
QString joined(const http::Request& request, QStringView lowerName) {
  return request.headerValues(lowerName).join(',');
}

// The entry the proxy nearest to Quaverly wrote last: chained proxies append.
QString lastEntry(const http::Request& request, QStringView lowerName) {
  const QStringList entries = splitOutsideQuotes(joined(request, lowerName), ',');
  return unquoted(entries.last());
}

QList<Hop> forwardedHops(const http::Request& request) {
  QList<Hop> hops;
  for (const QString& element : splitOutsideQuotes(joined(request, u"forwarded"), ',')) {
    Hop hop;
    for (const QString& pair : splitOutsideQuotes(element, ';')) {
      const qsizetype equals = pair.indexOf('=');
      if (equals <= 0) continue;
      const QString name = pair.left(equals).trimmed().toLower();
      const QString value = unquoted(pair.mid(equals + 1));
      if (name == QLatin1String("for")) hop.forValue = value;
      else if (name == QLatin1String("proto")) hop.proto = value;
      else if (name == QLatin1String("host")) hop.host = value;
    }
    hops << hop;
  }
  return hops;
}

QList<Hop> forwardedForHops(const http::Request& request) {
  QList<Hop> hops;
  if (request.headerValues(u"x-forwarded-for").isEmpty()) return hops;
  for (const QString& entry : splitOutsideQuotes(joined(request, u"x-forwarded-for"), ',')) hops << Hop{entry, {}, {}};
  return hops;
}

std::optional<QHostAddress> parsedAddress(const QString& text) {
  QHostAddress address;
  if (text.isEmpty() || !address.setAddress(text)) return std::nullopt;
  bool isV4 = false;
  const quint32 v4 = address.toIPv4Address(&isV4);
  if (isV4) address = QHostAddress(v4);
  return address;
}

bool isTrusted(const QHostAddress& address, const QList<Network>& trusted) {
  for (const Network& network : trusted)
    if (address.isInSubnet(network)) return true;
  return false;
}

std::optional<QString> schemeOf(const QString& proto) {
  const QString scheme = proto.trimmed().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return scheme;
  return std::nullopt;
}

// A host name or address with an optional port, nothing that could end the header or the
// name early.
std::optional<QString> hostOf(const QString& value) {
  static const QRegularExpression host(QStringLiteral(R"(^(\[[0-9A-Fa-f:.]+\]|[A-Za-z0-9._-]+)(:[0-9]{1,5})?$)"));
  const QString trimmed = value.trimmed();
  if (trimmed.size() > 255 || !host.match(trimmed).hasMatch()) return std::nullopt;
  return trimmed;
}

// An absolute path without its final "/" ("" for the root). "//elsewhere" would make
// the paths Quaverly hands out point to another host, so it is refused, as are "." and
// ".." segments and anything outside a path's characters (RFC 3986 3.3).
std::optional<QString> prefixOf(const QString& value) {
  static const QRegularExpression path(QStringLiteral(R"(^(/[A-Za-z0-9._~!$&'()*+,;=:@%-]*)+$)"));
  QString prefix = value.trimmed();
  if (!path.match(prefix).hasMatch() || prefix.startsWith(QLatin1String("//"))) return std::nullopt;
  for (const QString& segment : prefix.split('/'))
    if (segment == QLatin1String(".") || segment == QLatin1String("..")) return std::nullopt;
  while (prefix.endsWith('/')) prefix.chop(1);
  return prefix;
}

}  // namespace

QList<Network> trustedNetworks(const QString& setting) {
  static const QRegularExpression separators(QStringLiteral(R"([,\s]+)"));
  QList<Network> networks;
  for (const QString& entry : setting.split(separators, Qt::SkipEmptyParts)) {
    if (entry.contains('/')) {
      const Network network = QHostAddress::parseSubnet(entry);
      if (!network.first.isNull()) networks << network;
      continue;
    }
    if (const std::optional<QHostAddress> address = parsedAddress(entry))
      networks << Network{*address, address->protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
  }
  return networks;
}

QString addressOf(QString value) {
  value = unquoted(value);
  if (value.startsWith('[')) {
    const qsizetype close = value.indexOf(']');
    value = close < 0 ? QString() : value.mid(1, close - 1);
  } else if (value.count(':') == 1) {
    value.truncate(value.indexOf(':'));  // an IPv4 address and its port
  }
  const std::optional<QHostAddress> address = parsedAddress(value);
  return address ? address->toString() : QString();
}

void believe(http::Request& request, const QList<Network>& trusted) {
  const std::optional<QHostAddress> peer = parsedAddress(request.clientAddress);
  if (!peer || !isTrusted(*peer, trusted)) return;
  const bool standard = !request.headerValues(u"forwarded").isEmpty();
  const QList<Hop> hops = standard ? forwardedHops(request) : forwardedForHops(request);
  // From Quaverly outwards: each trusted proxy vouches for the hop before it; the first
  // address that is no trusted proxy is the client. A hop that names no address (hidden,
  // malformed) ends the walk: the proxy that passed it on is the last one known.
  QString client = request.clientAddress;
  qsizetype clientHop = 0;  // the hop where the walk ends: what the client sent to a proxy
  for (qsizetype i = hops.size() - 1; i >= 0; --i) {
    clientHop = i;
    const QString address = addressOf(hops[i].forValue);
    if (address.isEmpty()) break;
    client = address;
    if (!isTrusted(*parsedAddress(address), trusted)) break;
  }
  request.clientAddress = client;

  // What the client addressed: in Forwarded, what the proxy it reached says; otherwise
  // what the nearest proxy says.
  const QString proto = standard ? hops.value(clientHop).proto : lastEntry(request, u"x-forwarded-proto");
  const QString host = standard ? hops.value(clientHop).host : lastEntry(request, u"x-forwarded-host");
  if (const std::optional<QString> scheme = schemeOf(proto)) request.scheme = *scheme;
  if (const std::optional<QString> named = hostOf(host)) {
    request.host = *named;
    request.hostForwarded = true;
  }
  if (request.headerValues(u"x-forwarded-prefix").isEmpty()) return;
  if (const std::optional<QString> prefix = prefixOf(lastEntry(request, u"x-forwarded-prefix")))
    request.prefix = *prefix;
}

}  // namespace forwarded
