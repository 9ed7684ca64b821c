#pragma once
// One HTTP request, parsed once into a plain value when it is complete, and the one way
// a response becomes bytes. Everything that answers requests (pages, pictures, the app's
// files, the API) reads the same value and returns a Response; the listener writes it.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace http {

struct Header {
  QString name;  // in lower case
  QString value;  // trimmed
};

struct Request {
  QByteArray bytes;  // head and body, as received
  QString text;      // the same bytes as request text: one character a byte
  QString method;    // as sent: "GET", "POST", ...
  QString target;    // as sent: the path and the query
  QString path;      // the target before "?", still percent-encoded
  QString query;     // the target after "?", as sent
  QList<Header> headers;  // in the order sent
  QByteArray body;
  QString clientAddress;
  // The origin the client addressed: its scheme ("http", or "https" over TLS) and the
  // host with its port as the Host header names them (empty without one). Behind a
  // trusted reverse proxy, what the proxy says the client addressed.
  QString scheme = QStringLiteral("http");
  QString host;
  // The path under which a trusted reverse proxy serves Quaverly ("/music"), or empty:
  // the paths Quaverly hands out begin with it.
  QString prefix;
  // The host came from a trusted proxy's forwarded headers, not from the Host header.
  bool hostForwarded = false;
  // The request line is "<method> <target starting with /> ...": only such a request
  // reaches a route by its path.
  bool wellFormed = false;

  // The first value of the header, or nothing.
  std::optional<QString> header(QStringView lowerName) const;
  // Every value of the header, in order (a header sent twice has two).
  QStringList headerValues(QStringView lowerName) const;
  // The form-decoded query parameter ("+" read as a blank), the first of repeated keys;
  // nothing when absent.
  std::optional<QString> parameter(const QString& key) const;
  // A GET (or the given method) of the path or of something below it: the path itself,
  // or the path followed by "/", "?" or any more characters when prefix is true. Letter
  // case ignored, as the pages' routes have always ignored it.
  bool is(QStringView method, QStringView path, bool prefix = false) const;
  // Whether the target holds the text, letter case ignored.
  bool targetContains(QStringView text) const;

  QHash<QString, QString> parameters;
};

// The request in bytes (as the framing found it complete) from the client's address.
Request parse(const QByteArray& bytes, const QString& clientAddress);

// A response: the status line's code and reason, the header lines as they are to be
// written, and the body. Builders write their own length line: the pages' form
// ("Content-Length:" with no blank) is part of their exact bytes.
struct Response {
  QByteArray status = "200 OK";
  QList<QByteArray> headers;
  QByteArray body;
};

// "HTTP/1.1 <status>", each header line, the empty line, the body.
QByteArray serialize(const Response& response);

}  // namespace http
