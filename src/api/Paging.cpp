/*
 * Reads the "page" query parameter as a whole number from 1 to 1,000,000; it is 1 when the
 * parameter is absent, and a 400 otherwise.
 */
#include "api/Paging.h"

namespace api {

std::variant<qsizetype, ApiResponse> pageOf(const http::Request& request) {
  const std::optional<QString> text = request.parameter("page");
  if (!text) return qsizetype(1);
  bool ok = false;
  const qsizetype page = text->toLongLong(&ok);
  if (!ok || page < 1 || page > 1'000'000) return error(400, QStringLiteral("page must be a whole number from 1."));
  return page;
}

}  // namespace api
