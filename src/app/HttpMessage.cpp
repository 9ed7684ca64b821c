/*
 * Turns the bytes of a complete request into a plain Request value, and a Response back into
 * bytes. parse finds where the head ends, splits the request line into method and target, the
 * target into path and query, and the query into form-decoded parameters. It then splits the
 * header lines into lower-cased, trimmed name and value pairs and keeps the bytes after the blank
 * line as the body. The accessors only read the fields parse filled.
 */
#include "app/HttpMessage.h"

#include "app/TextCodec.h"

namespace http {
namespace {

// The plus sign becomes a blank before percent-decoding, so an encoded "%2B" still comes out as a
// plus.
QString formDecode(QString value) {
  value.replace('+', ' ');
  return text::percentDecode(value);
}

QHash<QString, QString> parseQuery(const QString& query) {
  QHash<QString, QString> values;
  for (const QString& pair : query.split('&', Qt::SkipEmptyParts)) {
    const qsizetype equals = pair.indexOf('=');
    // A pair without "=" is a key with an empty value: "a=1&b" gives a as "1" and b as "".
    const QString key = formDecode(equals < 0 ? pair : pair.left(equals));
    // The first of repeated keys counts.
    if (!values.contains(key)) values.insert(key, equals < 0 ? QString() : formDecode(pair.mid(equals + 1)));
  }
  return values;
}

}  // namespace

std::optional<QString> Request::header(QStringView lowerName) const {
  for (const Header& h : headers)
    if (h.name == lowerName) return h.value;
  return std::nullopt;
}

QStringList Request::headerValues(QStringView lowerName) const {
  QStringList values;
  for (const Header& h : headers)
    if (h.name == lowerName) values << h.value;
  return values;
}

std::optional<QString> Request::parameter(const QString& key) const {
  const auto at = parameters.constFind(key);
  return at == parameters.cend() ? std::nullopt : std::optional<QString>(*at);
}

bool Request::is(QStringView wantedMethod, QStringView wantedPath, bool prefix) const {
  if (!wellFormed || method.compare(wantedMethod, Qt::CaseInsensitive) != 0) return false;
  if (prefix) return target.startsWith(wantedPath, Qt::CaseInsensitive);
  return path.compare(wantedPath, Qt::CaseInsensitive) == 0;
}

bool Request::targetContains(QStringView needle) const { return target.contains(needle, Qt::CaseInsensitive); }

Request parse(const QByteArray& bytes, const QString& clientAddress) {
  Request r;
  r.bytes = bytes;
  r.text = text::fromRequestEncoding(bytes);
  r.clientAddress = clientAddress;
  qsizetype headEnd = r.text.indexOf(QLatin1String("\r\n\r\n"));
  qsizetype bodyStart = headEnd + 4;
  const qsizetype lfEnd = r.text.indexOf(QLatin1String("\n\n"));
  // The earlier blank line wins: in "GET / HTTP/1.1\n\nX\r\n\r\n" the bare-LF one sits at 14, so
  // the head ends there and the body starts at 16.
  if (headEnd < 0 || (lfEnd >= 0 && lfEnd + 2 <= headEnd)) {
    headEnd = lfEnd;
    bodyStart = lfEnd + 2;
  }
  // Without any blank line the whole text is head and the body is empty.
  if (headEnd < 0) {
    headEnd = r.text.size();
    bodyStart = r.text.size();
  }
  const QStringList lines = r.text.left(headEnd).split('\n');
  const QStringList requestLine = lines.value(0).trimmed().split(' ', Qt::SkipEmptyParts);
  if (requestLine.size() >= 2) {
    r.method = requestLine[0];
    r.target = requestLine[1];
    // A target not starting with "/" leaves wellFormed false, so no path route matches.
    r.wellFormed = r.target.startsWith('/');
  }
  const qsizetype question = r.target.indexOf('?');
  r.path = question < 0 ? r.target : r.target.left(question);
  r.query = question < 0 ? QString() : r.target.mid(question + 1);
  r.parameters = parseQuery(r.query);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    // Skips lines with no colon or with nothing before it.
    if (colon <= 0) continue;
    r.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
  }
  // The body is cut from the raw bytes at the text's index, which holds because the text has one
  // character per byte.
  r.body = bytes.mid(bodyStart);
  r.host = r.header(u"host").value_or(QString());
  return r;
}

QByteArray serialize(const Response& response) {
  QByteArray out;
  out.reserve(512 + response.body.size());  // a page may be megabytes: copied once
  out += "HTTP/1.1 " + response.status + "\r\n";
  for (const QByteArray& line : response.headers) out += line + "\r\n";
  out += "\r\n";
  out += response.body;
  return out;
}

}  // namespace http
