#include "server/AppFiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include "api/ApiRequest.h"
#include "app/Paths.h"

namespace appfiles {
namespace {

// Everything the app needs comes from its own origin; the art may also be a data: URL.
const char* const kSecurityHeaders[] = {
    "X-Content-Type-Options: nosniff",
    "Content-Security-Policy: default-src 'self'; img-src 'self' data:; object-src 'none'; "
    "base-uri 'none'; form-action 'self'; frame-ancestors 'none'",
    "Referrer-Policy: same-origin",
};

struct ContentType {
  const char* extension;
  const char* type;
};

const ContentType kContentTypes[] = {
    {"html", "text/html; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"webmanifest", "application/manifest+json"},
    {"json", "application/json"},
    {"svg", "image/svg+xml"},
    {"png", "image/png"},
    {"ico", "image/x-icon"},
};

// A plain name of a file in the app folder: no path separators, no "..", nothing hidden.
bool isPlainName(const QString& name) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9_-]*(\\.[A-Za-z0-9_-]+)*$"));
  return plain.match(name).hasMatch();
}

const char* contentTypeOf(const QString& name) {
  const QString extension = name.section(QLatin1Char('.'), -1).toLower();
  for (const ContentType& entry : kContentTypes)
    if (extension == QLatin1String(entry.extension)) return entry.type;
  return nullptr;
}

QByteArray response(const QByteArray& statusLine, QStringList headers, const QByteArray& body) {
  headers.prepend(QStringLiteral("Connection: close"));
  headers.prepend(QStringLiteral("Server: Quaverly"));
  headers.prepend(QString::fromLatin1(statusLine));
  for (const char* line : kSecurityHeaders) headers << QLatin1String(line);
  headers << "Content-Length: " + QString::number(body.size());
  return headers.join(QLatin1String("\r\n")).toLatin1() + "\r\n\r\n" + body;
}

QByteArray notFound() {
  return response("HTTP/1.1 404 Not Found", {QStringLiteral("Content-Type: text/plain; charset=utf-8")},
                  "Not found.\n");
}

QByteArray fileResponse(const QString& name, const api::ApiRequest& request) {
  const char* type = contentTypeOf(name);
  const QFileInfo info(paths::resourcesFolder() + QLatin1String("/app/") + name);
  if (!type || info.isSymLink() || !info.isFile()) return notFound();
  QFile file(info.filePath());
  if (!file.open(QIODevice::ReadOnly)) return notFound();
  const QByteArray bytes = file.readAll();
  const QString etag = '"' + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1)
                                                     .toHex()
                                                     .left(20)) + '"';
  // The files change only when Quaverly is updated: the browser keeps them but asks.
  const QStringList caching = {QStringLiteral("Cache-Control: no-cache"), "ETag: " + etag};
  if (request.header(QStringLiteral("if-none-match")) == etag) return response("HTTP/1.1 304 Not Modified", caching, {});
  return response("HTTP/1.1 200 OK", QStringList{"Content-Type: " + QLatin1String(type)} + caching, bytes);
}

}  // namespace

std::optional<QByteArray> respond(const QByteArray& requestBytes) {
  if (!api::isUnder(requestBytes, "/app")) return {};
  const std::optional<api::ApiRequest> parsed = api::parseRequest(requestBytes);
  if (!parsed) return {};
  const api::ApiRequest& request = *parsed;
  if (request.method != QLatin1String("GET"))
    return response("HTTP/1.1 405 Method Not Allowed",
                    {QStringLiteral("Allow: GET"), QStringLiteral("Content-Type: text/plain; charset=utf-8")},
                    "Method not allowed.\n");
  if (request.path == QLatin1String("/app"))
    return response("HTTP/1.1 301 Moved Permanently", {QStringLiteral("Location: /app/")}, {});
  const QString name = request.path.mid(5);
  if (name.isEmpty()) return fileResponse(QStringLiteral("index.html"), request);
  if (!isPlainName(name)) return notFound();
  return fileResponse(name, request);
}

}  // namespace appfiles
