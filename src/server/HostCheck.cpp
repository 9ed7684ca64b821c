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

std::optional<Refusal> judge(const http::Request& request, bool isPicture) {
  // A header sent twice is judged by every value: the one a proxy or a browser reads may
  // be either.
  const QStringList hosts = request.headerValues(u"host");
  if (hosts.isEmpty()) return std::nullopt;
  const QString own = nameOfHost(hosts.first());
  for (const QString& host : hosts)
    if (!isAllowedHost(nameOfHost(host)) || nameOfHost(host) != own)
      return Refusal{QStringLiteral("Host"), nameOfHost(host)};
  if (isPicture) return std::nullopt;
  for (const QString header : {QStringLiteral("Origin"), QStringLiteral("Referer")})
    for (const QString& value : request.headerValues(header.toLower()))
      if (nameOfUrl(value) != own) return Refusal{header, nameOfUrl(value)};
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
