/*
 * Turns an ApiResponse into an http::Response and rewrites picture paths for a proxy prefix.
 * response() passes a raw answer through as it is. Otherwise it writes the status line from the
 * code and its phrase, the compact JSON body, the fixed headers, the optional Allow and Set-Cookie
 * lines, and a matching Content-Length. prefixed and prefixedObject recurse into each other
 * through objects and arrays, and change only string "art" values that begin with "/".
 */
#include "api/ApiResponse.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace api {
namespace {

// Declared ahead because prefixedObject and prefixed call each other.
QJsonValue prefixed(const QJsonValue& value, const QString& prefix);

QJsonObject prefixedObject(QJsonObject object, const QString& prefix) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QJsonValue value = it.value();
    // With the prefix "/music", "art": "/a/7" becomes "/music/a/7"; an "art" value that is not
    // root-relative text is left as it is.
    if (it.key() == QLatin1String("art") && value.isString() && value.toString().startsWith('/'))
      it.value() = prefix + value.toString();
    else if (value.isObject() || value.isArray())
      it.value() = prefixed(value, prefix);
  }
  return object;
}

QJsonValue prefixed(const QJsonValue& value, const QString& prefix) {
  if (value.isObject()) return prefixedObject(value.toObject(), prefix);
  if (!value.isArray()) return value;
  QJsonArray array = value.toArray();
  for (qsizetype i = 0; i < array.size(); ++i) array[i] = prefixed(array[i], prefix);
  return array;
}

// Any code not listed here falls to the default phrase, while the number in the status line stays
// as given.
const char* reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Internal Server Error";
  }
}

}  // namespace

http::Response ApiResponse::response() const {
  // A raw answer carries its own headers, so allow and setCookie are not added to it.
  if (raw) return *raw;
  http::Response out;
  out.status = QByteArray::number(status) + " " + reasonPhrase(status);
  out.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  out.headers = {"Server: Quaverly", "Content-Type: application/json; charset=utf-8", "Cache-Control: no-store"};
  if (!allow.isEmpty()) out.headers << "Allow: " + allow.toLatin1();
  if (!setCookie.isEmpty()) out.headers << setCookie.toLatin1();
  // Content-Length is added last, once the serialized body's size is known.
  out.headers << "Content-Length: " + QByteArray::number(out.body.size());
  return out;
}

// The braces fill the fields in their order: status, body, allow, setCookie, raw.
ApiResponse ok(const QJsonObject& body) { return {200, body, {}, {}, {}}; }

ApiResponse error(int status, const QString& message) {
  return {status, QJsonObject{{"error", message}}, {}, {}, {}};
}

ApiResponse unavailable(const QString& message) { return error(503, message); }

QJsonObject underPrefix(const QJsonObject& document, const QString& prefix) {
  return prefix.isEmpty() ? document : prefixedObject(document, prefix);
}

QByteArray underPrefix(const QByteArray& json, const QString& prefix) {
  if (prefix.isEmpty()) return json;
  // Text that does not parse as a JSON object comes back as "{}", since object() of it is empty.
  return QJsonDocument(underPrefix(QJsonDocument::fromJson(json).object(), prefix)).toJson(QJsonDocument::Compact);
}

}  // namespace api
