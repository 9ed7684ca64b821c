#include "server/HostCheck.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QStringList>
#include <QUrl>

#include "app/ModMain.h"
#include "app/TextCodec.h"

namespace hostcheck {
namespace {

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

int defaultPort(const QString& scheme) { return scheme == QLatin1String("https") ? 443 : 80; }

// Scheme, host name and port: what makes two pages one origin (RFC 6454).
struct Origin {
  QString scheme, host;
  int port = 0;
  bool operator==(const Origin&) const = default;
  QString text() const {
    return scheme + "://" + (host.contains(':') ? "[" + host + "]" : host) + ":" + QString::number(port);
  }
};

// The origin the client addressed: the request's scheme and Host.
Origin ownOrigin(const http::Request& request) {
  Origin own{request.scheme.toLower(), nameOfHost(request.host), 0};
  const qsizetype bracket = request.host.lastIndexOf(']');
  const qsizetype colon = request.host.lastIndexOf(':');
  bool ok = false;
  const int port = colon > bracket ? request.host.mid(colon + 1).toInt(&ok) : 0;
  own.port = ok ? port : defaultPort(own.scheme);
  return own;
}

// The origin an Origin or Referer names; an opaque origin ("null": a sandboxed frame, a
// local file) has no host and is never our own.
Origin originOfUrl(const QString& value) {
  const QUrl url(value);
  Origin origin{url.scheme().toLower(), url.host(QUrl::FullyDecoded).toLower(), 0};
  if (origin.host.endsWith('.')) origin.host.chop(1);
  origin.port = url.port(defaultPort(origin.scheme));
  return origin;
}

// The host an Origin or Referer names, as a refusal shows it.
QString nameOfUrl(const QString& value) {
  const QString host = originOfUrl(value).host;
  return host.isEmpty() ? QStringLiteral("null") : host;
}

QString& announcedName() {
  static QString name;
  return name;
}

bool isAllowedHost(const QString& name) {
  if (name == QLatin1String("localhost") || isOwnName(name)) return true;
  if (!QHostAddress(name).isNull()) return true;
  for (const QString& allowed : modMain.AllowedHosts.split(',', Qt::SkipEmptyParts))
    if (nameOfHost(allowed.trimmed()) == name) return true;
  return false;
}

// The browser's own word on where the request comes from (Fetch Metadata): "same-site"
// is another origin of this host name, another port say.
std::optional<Refusal> fetchedFromElsewhere(const http::Request& request) {
  for (const QString& site : request.headerValues(u"sec-fetch-site"))
    if (site.compare(QLatin1String("cross-site"), Qt::CaseInsensitive) == 0 ||
        site.compare(QLatin1String("same-site"), Qt::CaseInsensitive) == 0)
      return Refusal{QStringLiteral("Sec-Fetch-Site"), site.toLower()};
  return std::nullopt;
}

}  // namespace

bool isOwnName(const QString& host) {
  static const QString machine = QHostInfo::localHostName().toLower();
  static const QString domain = QHostInfo::localDomainName().toLower();
  if (!announcedName().isEmpty() && host == announcedName()) return true;
  if (machine.isEmpty()) return false;
  return host == machine || host == machine + ".local" ||
         (!domain.isEmpty() && host == machine + "." + domain);
}

void setAnnouncedName(const QString& name) { announcedName() = nameOfHost(name); }

std::optional<Refusal> judge(const http::Request& request, Access access) {
  // A header sent twice is judged by every value: the one a proxy or a browser reads may
  // be either. Behind a trusted proxy, the host the client asked the proxy for.
  const QStringList hosts = request.hostForwarded ? QStringList{request.host} : request.headerValues(u"host");
  if (hosts.isEmpty()) return std::nullopt;
  for (const QString& host : hosts)
    if (!isAllowedHost(nameOfHost(host)) || nameOfHost(host) != nameOfHost(hosts.first()))
      return Refusal{QStringLiteral("Host"), nameOfHost(host)};
  if (access == Access::Picture) return std::nullopt;
  if (access == Access::Change)
    if (std::optional<Refusal> refusal = fetchedFromElsewhere(request)) return refusal;
  // The origin the client addressed: behind a reverse proxy, the one the proxy was asked for.
  const Origin here = ownOrigin(request);
  for (const QString& header : {QStringLiteral("Origin"), QStringLiteral("Referer")})
    for (const QString& value : request.headerValues(header.toLower())) {
      if (nameOfUrl(value) != here.host) return Refusal{header, nameOfUrl(value)};
      const Origin named = originOfUrl(value);
      if (access == Access::Change && !(named == here)) return Refusal{header, named.text()};
    }
  return std::nullopt;
}

QString Refusal::logLine() const {
  if (header == QLatin1String("Host"))
    return "Refused a request for the host name " + host + ": not an allowed host";
  if (header == QLatin1String("Sec-Fetch-Site"))
    return "Refused a request from another site (Sec-Fetch-Site: " + host + ")";
  return "Refused a request from another site, " + host + " (" + header + " header)";
}

QString Refusal::page() const {
  const QString name = text::htmlEscape(host);
  QString why;
  if (header == QLatin1String("Host"))
    why = "<p>Quaverly does not answer requests for the host name <b>" + name + "</b>.</p>" +
          "<p>To allow it, add it to <b>Allowed hosts</b> in Quaverly's Settings (names separated by commas).</p>";
  else if (header == QLatin1String("Sec-Fetch-Site"))
    why = QStringLiteral("<p>Quaverly does not answer requests sent by pages of another site.</p>"
                         "<p>Open Quaverly's own pages instead.</p>");
  else
    why = "<p>Quaverly does not answer requests sent by pages of another site (<b>" + name +
          "</b>).</p><p>Open Quaverly's own pages instead.</p>";
  return "<html><head><title>Quaverly</title></head><body>" + why + "</body></html>";
}

}  // namespace hostcheck
