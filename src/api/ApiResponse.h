#pragma once
// An API answer: a status code and a JSON document, never cached; or a picture.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

#include "app/HttpMessage.h"

namespace api {

struct ApiResponse {
  int status = 200;
  QJsonObject body;
  QString allow;      // the methods a 405 names
  QString setCookie;  // a whole "Set-Cookie: ..." line, or empty
  // An answer that is not JSON (a picture), sent as it is.
  std::optional<http::Response> raw;

  // The header lines and the UTF-8 body.
  http::Response response() const;
};

// 200 with the document.
ApiResponse ok(const QJsonObject& body);
// {"error": message} with that status.
ApiResponse error(int status, const QString& message);
// 503 with the message, while the player is not answering.
ApiResponse unavailable(const QString& message);

// The pictures' paths in a document ("art", at any depth) begin at Quaverly's root;
// behind a proxy that serves it under a prefix ("/music") they must begin with that.
// An empty prefix changes nothing.
QJsonObject underPrefix(const QJsonObject& document, const QString& prefix);
// The same for a compact JSON text (a state the live updates tell).
QByteArray underPrefix(const QByteArray& json, const QString& prefix);

}  // namespace api
