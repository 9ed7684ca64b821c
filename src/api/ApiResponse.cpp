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
    default: return "Internal Server Error";
  }
}

}  // namespace

QByteArray ApiResponse::bytes() const {
  const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
  QByteArray header = "HTTP/1.1 " + QByteArray::number(status) + " " + reasonPhrase(status) +
                      "\r\nServer: Quaverly\r\nContent-Type: application/json; charset=utf-8\r\n"
                      "Cache-Control: no-store\r\n";
  if (!allow.isEmpty()) header += "Allow: " + allow.toLatin1() + "\r\n";
  if (!setCookie.isEmpty()) header += setCookie.toLatin1() + "\r\n";
  return header + "Content-Length: " + QByteArray::number(json.size()) + "\r\n\r\n" + json;
}

ApiResponse ok(const QJsonObject& body) { return {200, body, {}, {}}; }

ApiResponse error(int status, const QString& message) {
  return {status, QJsonObject{{"error", message}}, {}, {}};
}

}  // namespace api
