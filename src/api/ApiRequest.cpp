/*
 * Splits raw request bytes into an ApiRequest. parseRequest finds the end of the head and reads
 * the request line into the method, the path and the decoded query. It keeps the first of each
 * header under a lower-case name and takes the rest as the body. requestTarget and isUnder read
 * only the first line, so they stay cheap for requests the API may not answer.
 */
#include "api/ApiRequest.h"

#include <QList>

#include "app/TextCodec.h"

namespace api {
namespace {

// The "+" is replaced before percent-decoding, so an encoded "%2B" still comes out as a literal
// plus rather than a blank.
QString formDecode(QByteArray value) {
  value.replace('+', ' ');
  return text::percentDecode(QString::fromLatin1(value));
}

QHash<QString, QString> parseQuery(const QByteArray& query) {
  QHash<QString, QString> values;
  // A pair without "=" gets an empty value: "a&b=2" gives a → "" and b → "2"; empty pairs from
  // "a&&b" are skipped.
  for (const QByteArray& pair : query.split('&')) {
    if (pair.isEmpty()) continue;
    const qsizetype equals = pair.indexOf('=');
    const QString key = formDecode(equals < 0 ? pair : pair.left(equals));
    // The first of repeated keys counts.
    if (!values.contains(key)) values.insert(key, equals < 0 ? QString() : formDecode(pair.mid(equals + 1)));
  }
  return values;
}

}  // namespace

std::optional<QString> ApiRequest::header(const QString& lowerName) const {
  const auto at = headers.constFind(lowerName);
  return at == headers.cend() ? std::nullopt : std::optional<QString>(*at);
}

std::optional<QString> ApiRequest::parameter(const QString& key) const {
  const auto at = query.constFind(key);
  return at == query.cend() ? std::nullopt : std::optional<QString>(*at);
}

std::optional<ApiRequest> parseRequest(const QByteArray& bytes) {
  // The head ends at the first blank line, and the CRLF form is tried before a bare LF. With
  // neither, the whole input is the head and bodyStart is the size, so the body is empty.
  qsizetype headEnd = bytes.indexOf("\r\n\r\n");
  qsizetype bodyStart = headEnd + 4;
  if (headEnd < 0) {
    headEnd = bytes.indexOf("\n\n");
    bodyStart = headEnd < 0 ? bytes.size() : headEnd + 2;
  }
  const QByteArray head = headEnd < 0 ? bytes : bytes.left(headEnd);
  const QList<QByteArray> lines = head.split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  // The request line needs both a method and a target beginning with "/"; a "*" or absolute-URL
  // target gives nothing.
  if (requestLine.size() < 2 || requestLine[0].isEmpty() || !requestLine[1].startsWith('/')) return std::nullopt;
  ApiRequest request;
  request.method = QString::fromLatin1(requestLine[0]);
  const QByteArray& target = requestLine[1];
  const qsizetype question = target.indexOf('?');
  request.path = QString::fromLatin1(question < 0 ? target : target.left(question));
  if (question >= 0) request.query = parseQuery(target.mid(question + 1));
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    // colon <= 0 skips lines with no name before the colon and lines with no colon at all.
    if (colon <= 0) continue;
    const QString name = QString::fromLatin1(line.left(colon).trimmed()).toLower();
    // As with the query, the first of repeated headers counts.
    if (!request.headers.contains(name)) request.headers.insert(name, QString::fromLatin1(line.mid(colon + 1).trimmed()));
  }
  request.body = bytes.mid(bodyStart);
  return request;
}

QByteArray requestTarget(const QByteArray& bytes) {
  const QList<QByteArray> parts = bytes.left(bytes.indexOf('\n')).trimmed().split(' ');
  return parts.size() >= 2 ? parts[1] : QByteArray();
}

bool isUnder(const QByteArray& bytes, const QByteArray& folder) {
  const QByteArray target = requestTarget(bytes);
  // Matches whole segments only: for "/api", the targets "/api", "/api/v1/state" and "/api?x"
  // match, but "/apis" does not.
  return target == folder || target.startsWith(folder + '/') || target.startsWith(folder + '?');
}

bool isApiRequest(const QByteArray& bytes) { return isUnder(bytes, "/api"); }

}  // namespace api
