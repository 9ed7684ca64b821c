#pragma once
// Serves the phone app: the files of <resources>/app/ under /app/. They hold no data of
// the user's, so they are answered before the password gate; the app shows its own
// login form when the API asks for a session.
#include <optional>

#include "app/HttpMessage.h"

namespace appfiles {

// Whether the request is for /app or something below it.
bool isAppRequest(const http::Request& request);
// The response when the request is for /app or something below it; nothing when it is
// for another route.
std::optional<http::Response> respond(const http::Request& request);

}  // namespace appfiles
