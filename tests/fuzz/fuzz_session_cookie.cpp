// The session cookie and the login form: any request text is read without a crash, and
// no request without a session the server handed out is admitted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/HttpMessage.h"
#include "app/ModMain.h"
#include "app/TextCodec.h"
#include "server/Sessions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString requestText = text::fromRequestEncoding(bytes);
  modMain.password = "secret";
  Sessions sessions;
  if (sessions.admits(http::parse(bytes, QStringLiteral("127.0.0.1")))) std::abort();
  // A request that carries a session handed out is admitted, wherever the fuzzer's
  // headers put it.
  const QString token = sessions.open(http::parse(bytes, QStringLiteral("127.0.0.1"))).section('=', 1).section(';', 0, 0);
  const QString withCookie = "GET /show HTTP/1.1\r\nCookie: " + QString(Sessions::kCookieName) + "=" + token +
                             "\r\n" + requestText.section("\r\n\r\n", 0, 0) + "\r\n\r\n";
  if (!sessions.admits(http::parse(withCookie.toLatin1(), QStringLiteral("127.0.0.1")))) std::abort();
  return 0;
}
