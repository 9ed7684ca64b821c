#pragma once
// One complete HTTP request as the API reads it: the method, the path and query of the
// request line, the few headers it looks at, and the body.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

namespace api {

struct ApiRequest {
  QString method;                 // as sent: "GET", "POST", ...
  QString path;                   // the target before "?", still percent-encoded
  QHash<QString, QString> query;  // decoded keys and values; "+" read as a blank
  QHash<QString, QString> headers;  // names in lower case, values trimmed
  QByteArray body;

  std::optional<QString> header(const QString& lowerName) const;
  // The query value, or nothing when the parameter is absent.
  std::optional<QString> parameter(const QString& key) const;
};

// Reads the request bytes; nothing when the request line is not "<method> <target> ...".
std::optional<ApiRequest> parseRequest(const QByteArray& bytes);

// The request line's target, as sent; empty when there is none.
QByteArray requestTarget(const QByteArray& bytes);
// Whether that target is the folder ("/app") or below it: cheap, for every request.
bool isUnder(const QByteArray& bytes, const QByteArray& folder);

// Whether the request line's target is under /api/: the API answers it, refusals
// included.
bool isApiRequest(const QByteArray& bytes);

// The prefix of every call.
inline constexpr char kApiPrefix[] = "/api/v1/";

}  // namespace api
