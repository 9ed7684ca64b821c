#pragma once
// Pages of a long list: the page a query asks for and how many there are.
#include <QtGlobal>
#include <variant>

#include "api/ApiResponse.h"
#include "app/HttpMessage.h"

namespace api {

// The page asked for, from 1 (1 when not asked); the 400 that refuses anything else.
std::variant<qsizetype, ApiResponse> pageOf(const http::Request& request);
// An empty list is still one page.
inline qsizetype pagesFor(qsizetype total, qsizetype pageSize) {
  return std::max<qsizetype>(1, (total + pageSize - 1) / pageSize);
}

}  // namespace api
