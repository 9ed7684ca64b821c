#include "server/AppFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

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

constexpr char kWorker[] = "sw.js";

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

http::Response response(const QByteArray& status, const QStringList& headers, const QByteArray& body) {
  http::Response out;
  out.status = status;
  out.headers = {"Server: Quaverly", "Connection: close"};
  for (const QString& line : headers) out.headers << line.toLatin1();
  for (const char* line : kSecurityHeaders) out.headers << line;
  out.headers << "Content-Length: " + QByteArray::number(body.size());
  out.body = body;
  return out;
}

http::Response notFound() {
  return response("404 Not Found", {QStringLiteral("Content-Type: text/plain; charset=utf-8")}, "Not found.\n");
}

QString appFolder() { return paths::resourcesFolder() + QLatin1String("/app/"); }

// The bytes of a file the app folder may serve; nothing for any other name.
std::optional<QByteArray> servable(const QString& name) {
  const QFileInfo info(appFolder() + name);
  if (!contentTypeOf(name) || info.isSymLink() || !info.isFile()) return {};
  QFile file(info.filePath());
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// The service worker keeps every other file of the folder. What it is told first: their
// names (the page as "./", the address the app opens at) and a version that changes with
// any of their bytes, so that new files make a new worker.
QByteArray workerPreamble() {
  QCryptographicHash version(QCryptographicHash::Sha256);
  QJsonArray files;
  for (const QString& name : QDir(appFolder()).entryList(QDir::Files, QDir::Name)) {
    if (name == QLatin1String(kWorker) || !isPlainName(name)) continue;
    const std::optional<QByteArray> bytes = servable(name);
    if (!bytes) continue;
    version.addData(name.toUtf8() + '\n' + QByteArray::number(bytes->size()) + '\n');
    version.addData(*bytes);
    files.append(name == QLatin1String("index.html") ? QStringLiteral("./") : name);
  }
  return "const APP_FILES = " + QJsonDocument(files).toJson(QJsonDocument::Compact) + ";\nconst APP_VERSION = '" +
         version.result().toHex().left(16) + "';\n";
}

http::Response fileResponse(const QString& name, const http::Request& request) {
  const char* type = contentTypeOf(name);
  std::optional<QByteArray> file = servable(name);
  if (!file) return notFound();
  if (name == QLatin1String(kWorker)) file->prepend(workerPreamble());
  const QByteArray& bytes = *file;
  const QString etag = '"' + QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1)
                                                     .toHex()
                                                     .left(20)) + '"';
  // The files change only when Quaverly is updated: the browser keeps them but asks.
  const QStringList caching = {QStringLiteral("Cache-Control: no-cache"), "ETag: " + etag};
  if (request.header(u"if-none-match") == etag) return response("304 Not Modified", caching, {});
  return response("200 OK", QStringList{"Content-Type: " + QLatin1String(type)} + caching, bytes);
}

}  // namespace

bool isAppRequest(const http::Request& request) {
  return request.wellFormed && (request.path == QLatin1String("/app") || request.path.startsWith(QLatin1String("/app/")));
}

std::optional<http::Response> respond(const http::Request& request) {
  if (!isAppRequest(request)) return {};
  if (request.method != QLatin1String("GET"))
    return response("405 Method Not Allowed",
                    {QStringLiteral("Allow: GET"), QStringLiteral("Content-Type: text/plain; charset=utf-8")},
                    "Method not allowed.\n");
  if (request.path == QLatin1String("/app"))
    return response("301 Moved Permanently", {"Location: " + request.prefix + "/app/"}, {});
  const QString name = request.path.mid(5);
  if (name.isEmpty()) return fileResponse(QStringLiteral("index.html"), request);
  if (!isPlainName(name)) return notFound();
  return fileResponse(name, request);
}

}  // namespace appfiles
