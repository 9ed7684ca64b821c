// Query strings and percent coding: any request text gives parameters or a request
// failure, never a crash; keys come out in lower case; any value survives a link's
// percent-encoding and the decoding of the next request.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/TextCodec.h"
#include "server/QsParms.h"
#include "server/RequestContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString requestText = text::fromRequestEncoding(bytes);
  try {
    const QueryParameters parms = qsParms(requestText);
    for (auto it = parms.cbegin(); it != parms.cend(); ++it)
      if (it.key() != it.key().toLower()) std::abort();
  } catch (const RequestFailure&) {
  }
  const QString value = QString::fromUtf8(bytes);
  if (text::percentDecode(text::percentEncode(value)) != value) std::abort();
  return 0;
}
