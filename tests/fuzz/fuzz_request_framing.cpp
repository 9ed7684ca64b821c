// Request framing: any bytes from a client give one of its three answers; a complete
// request lies within what was received and keeps its length when the next request's
// bytes arrive behind it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "server/RequestFraming.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray received(reinterpret_cast<const char*>(data), qsizetype(size));
  const framing::Result result = framing::parse(received);
  switch (result.status) {
    case framing::Status::Complete: {
      if (result.size <= 0 || result.size > received.size() || result.size > framing::kMaxRequestBytes)
        std::abort();
      const framing::Result longer = framing::parse(received + "GET / HTTP/1.1\r\n\r\n");
      if (longer.status != framing::Status::Complete || longer.size != result.size) std::abort();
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
