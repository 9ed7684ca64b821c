#include "api/ApiResponse.h"

#include <QJsonDocument>

namespace api {
namespace {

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
  if (raw) return *raw;
  http::Response out;
  out.status = QByteArray::number(status) + " " + reasonPhrase(status);
  out.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
  out.headers = {"Server: Quaverly", "Content-Type: application/json; charset=utf-8", "Cache-Control: no-store"};
  if (!allow.isEmpty()) out.headers << "Allow: " + allow.toLatin1();
  if (!setCookie.isEmpty()) out.headers << setCookie.toLatin1();
  out.headers << "Content-Length: " + QByteArray::number(out.body.size());
  return out;
}

ApiResponse ok(const QJsonObject& body) { return {200, body, {}, {}, {}}; }

ApiResponse error(int status, const QString& message) {
  return {status, QJsonObject{{"error", message}}, {}, {}, {}};
}

ApiResponse unavailable(const QString& message) { return error(503, message); }

}  // namespace api
