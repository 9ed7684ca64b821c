// The login form and the Host, Origin and Referer headers: any request text is read
// without a crash; a posted password is at most 255 characters, trimmed; any password
// typed into the form comes back from its form-encoding; and a refusal names a header
// the request carries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/HttpMessage.h"
#include "app/ModMain.h"
#include "app/TextCodec.h"
#include "server/HostCheck.h"
#include "server/LoginForm.h"

namespace {

// What a browser sends for a form field: UTF-8, percent-encoded, blanks as "+".
QString formEncoded(const QString& value) {
  return text::percentEncode(value).replace(QLatin1String("%20"), QLatin1String("+"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const http::Request request = http::parse(bytes, QStringLiteral("127.0.0.1"));

  const QString posted = postedPassword(request.body);
  if (posted.size() > 255 || posted != posted.trimmed()) std::abort();
  // What a person can type: whole characters (a cut must not split a surrogate pair).
  QString typed = QString::fromUtf8(bytes).trimmed().left(200);
  if (!typed.isEmpty() && typed.back().isHighSurrogate()) typed.chop(1);
  if (postedPassword(("password=" + formEncoded(typed)).toLatin1()) != typed.trimmed())
    std::abort();

  modMain.AllowedHosts = QStringLiteral("music.example, remote");
  for (bool picture : {false, true}) {
    if (const auto refusal = hostcheck::judge(request, picture)) {
      if (request.headerValues(refusal->header.toLower()).isEmpty()) std::abort();
      refusal->logLine();
      refusal->page();
    }
  }
  return 0;
}
