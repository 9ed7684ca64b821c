// The login form and the Host, Origin, Referer and Sec-Fetch-Site headers: any request
// text is read without a crash; a posted password is at most 255 characters, trimmed;
// any password typed into the form comes back from its form-encoding; a refusal names a
// header the request carries; what is refused a picture is refused a read, and what is
// refused a read is refused a change; and a change the browser says comes from another
// site is always refused. Forwarded headers change nothing from a peer that is no trusted
// proxy; from a trusted one they give an address, "http" or "https", a host that cannot
// end a header line, and a prefix that is a path of this host.
#include <QHostAddress>
#include <QRegularExpression>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/HttpMessage.h"
#include "app/ModMain.h"
#include "app/TextCodec.h"
#include "server/ForwardedHeaders.h"
#include "server/HostCheck.h"
#include "server/LoginForm.h"

namespace {

// What a browser sends for a form field: UTF-8, percent-encoded, blanks as "+".
QString formEncoded(const QString& value) {
  return text::percentEncode(value).replace(QLatin1String("%20"), QLatin1String("+"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const http::Request request = http::parse(bytes, QStringLiteral("127.0.0.1"));

  const QString posted = postedPassword(request.body);
  if (posted.size() > 255 || posted != posted.trimmed()) std::abort();
  // What a person can type: whole characters (a cut must not split a surrogate pair).
  QString typed = QString::fromUtf8(bytes).trimmed().left(200);
  if (!typed.isEmpty() && typed.back().isHighSurrogate()) typed.chop(1);
  if (postedPassword(("password=" + formEncoded(typed)).toLatin1()) != typed.trimmed())
    std::abort();

  modMain.AllowedHosts = QStringLiteral("music.example, remote");
  using hostcheck::Access;
  bool refusedBefore = false;
  for (const Access access : {Access::Picture, Access::Read, Access::Change}) {
    const auto refusal = hostcheck::judge(request, access);
    if (refusedBefore && !refusal) std::abort();
    refusedBefore = refusal.has_value();
    if (refusal) {
      if (request.headerValues(refusal->header.toLower()).isEmpty()) std::abort();
      refusal->logLine();
      refusal->page();
    }
  }
  for (const char* site : {"cross-site", "Same-Site"}) {
    http::Request fromElsewhere = request;
    fromElsewhere.headers.append({QStringLiteral("sec-fetch-site"), QString::fromLatin1(site)});
    if (!request.headerValues(u"host").isEmpty() && !hostcheck::judge(fromElsewhere, Access::Change)) std::abort();
  }

  static const QList<forwarded::Network> trusted = forwarded::trustedNetworks(QStringLiteral("10.0.0.0/8 fd00::/8"));
  http::Request untrusted = request;
  forwarded::believe(untrusted, trusted);
  if (untrusted.clientAddress != request.clientAddress || untrusted.scheme != request.scheme ||
      untrusted.host != request.host || !untrusted.prefix.isEmpty() || untrusted.hostForwarded)
    std::abort();
  http::Request proxied = request;
  proxied.clientAddress = QStringLiteral("10.1.2.3");
  forwarded::believe(proxied, trusted);
  if (QHostAddress(proxied.clientAddress).isNull()) std::abort();
  if (proxied.scheme != QLatin1String("http") && proxied.scheme != QLatin1String("https")) std::abort();
  if (proxied.hostForwarded && proxied.host.contains(QRegularExpression(QStringLiteral(R"([\s"'<>/\\])"))))
    std::abort();
  const QString& prefix = proxied.prefix;
  if (!prefix.isEmpty() && (!prefix.startsWith('/') || prefix.startsWith(QLatin1String("//")) || prefix.endsWith('/') ||
                            prefix.contains(QRegularExpression(QStringLiteral(R"([\s"<>\\?#])")))))
    std::abort();
  return 0;
}
