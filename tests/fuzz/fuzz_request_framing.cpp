// Request framing and the parsed request: any bytes from a client give one of its three
// answers; a complete request lies within what was received and keeps its length when
// the next request's bytes arrive behind it; and it parses into a request whose parts
// are pieces of its own request line, head and body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/HttpMessage.h"
#include "server/RequestFraming.h"

namespace {

void checkParsed(const QByteArray& frame) {
  const http::Request request = http::parse(frame, QStringLiteral("127.0.0.1"));
  if (request.bytes != frame || request.text.size() != frame.size()) std::abort();
  if (!frame.endsWith(request.body)) std::abort();
  if (request.wellFormed && !request.target.startsWith('/')) std::abort();
  if (!request.target.startsWith(request.path)) std::abort();
  if (!request.query.isEmpty() && !request.target.endsWith(request.query)) std::abort();
  const qsizetype lineEnd = request.text.indexOf('\n');
  const QString firstLine = lineEnd < 0 ? request.text : request.text.left(lineEnd);
  if (!firstLine.contains(request.target) || !firstLine.contains(request.method)) std::abort();
  for (const http::Header& header : request.headers) {
    if (header.name != header.name.toLower() || header.name.isEmpty()) std::abort();
    if (request.header(header.name).value_or(QString()) != request.headerValues(header.name).value(0)) std::abort();
  }
  (void)request.is(u"GET", u"/show", true);
  (void)request.parameter(QStringLiteral("q"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
  const framing::Result result = framing::parse(received);
  switch (result.status) {
    case framing::Status::Complete: {
      if (result.size <= 0 || result.size > received.size() || result.size > framing::kMaxRequestBytes)
        std::abort();
      const framing::Result longer = framing::parse(received + "GET / HTTP/1.1\r\n\r\n");
      if (longer.status != framing::Status::Complete || longer.size != result.size) std::abort();
      checkParsed(received.left(result.size));
      break;
    }
    case framing::Status::Incomplete:
      if (received.size() > framing::kMaxRequestBytes) std::abort();
      break;
    case framing::Status::TooLarge:
      break;
  }
  return 0;
}
