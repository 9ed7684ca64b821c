#include "server/HostCheck.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QStringList>
#include <QUrl>

#include "app/ModMain.h"
#include "app/TextCodec.h"

namespace hostcheck {
namespace {

struct Headers {
  std::optional<QString> host, origin, referer;
};

// The header block's lines after the request line, up to the empty line.
Headers headersOf(const QString& requestText) {
  Headers found;
  const QStringList lines = requestText.split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (line.isEmpty()) break;
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    const QString name = line.left(colon).trimmed().toLower();
    const QString value = line.mid(colon + 1).trimmed();
    if (name == QLatin1String("host")) found.host = value;
    else if (name == QLatin1String("origin")) found.origin = value;
    else if (name == QLatin1String("referer")) found.referer = value;
  }
  return found;
}

// The name in a Host value, without port, brackets or a final dot, in lower case.
QString nameOfHost(const QString& value) {
  QString name = value;
  if (name.startsWith('[')) {
    name = name.mid(1, name.indexOf(']') - 1);
  } else if (name.count(':') == 1) {
    name.truncate(name.indexOf(':'));
  }
  if (name.endsWith('.')) name.chop(1);
  return name.toLower();
}

// The host an Origin or Referer names; "null" for an opaque origin (a sandboxed frame, a
// local file), which is never our own.
QString nameOfUrl(const QString& value) {
  const QString host = QUrl(value).host(QUrl::FullyDecoded).toLower();
  return host.isEmpty() ? QStringLiteral("null") : host;
}

bool isAllowedHost(const QString& name) {
  if (name == QLatin1String("localhost") || isOwnName(name)) return true;
  if (!QHostAddress(name).isNull()) return true;
  for (const QString& allowed : modMain.AllowedHosts.split(',', Qt::SkipEmptyParts))
    if (nameOfHost(allowed.trimmed()) == name) return true;
  return false;
}

}  // namespace

bool isOwnName(const QString& host) {
  static const QString machine = QHostInfo::localHostName().toLower();
  static const QString domain = QHostInfo::localDomainName().toLower();
  if (machine.isEmpty()) return false;
  return host == machine || host == machine + ".local" ||
         (!domain.isEmpty() && host == machine + "." + domain);
}

std::optional<Refusal> judge(const QString& requestText, bool isPicture) {
  const Headers headers = headersOf(requestText);
  if (!headers.host) return std::nullopt;
  const QString own = nameOfHost(*headers.host);
  if (!isAllowedHost(own)) return Refusal{QStringLiteral("Host"), own};
  if (isPicture) return std::nullopt;
  if (headers.origin && nameOfUrl(*headers.origin) != own)
    return Refusal{QStringLiteral("Origin"), nameOfUrl(*headers.origin)};
  if (headers.referer && nameOfUrl(*headers.referer) != own)
    return Refusal{QStringLiteral("Referer"), nameOfUrl(*headers.referer)};
  return std::nullopt;
}

QString Refusal::logLine() const {
  if (header == QLatin1String("Host"))
    return "Refused a request for the host name " + host + ": not an allowed host";
  return "Refused a request from another site, " + host + " (" + header + " header)";
}

QString Refusal::page() const {
  const QString name = text::htmlEscape(host);
  const QString why =
      header == QLatin1String("Host")
          ? "<p>Quaverly does not answer requests for the host name <b>" + name + "</b>.</p>" +
                "<p>To allow it, add it to <b>Allowed hosts</b> in Quaverly's Settings "
                "(names separated by commas).</p>"
          : "<p>Quaverly does not answer requests sent by pages of another site (<b>" + name +
                "</b>).</p><p>Open Quaverly's own pages instead.</p>";
  return "<html><head><title>Quaverly</title></head><body>" + why + "</body></html>";
}

}  // namespace hostcheck
