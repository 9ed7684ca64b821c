#pragma once
// Serves the phone app: the files of <resources>/app/ under /app/. They hold no data of
// the user's, so they are answered before the password gate; the app shows its own
// login form when the API asks for a session.
#include <QByteArray>
#include <optional>

namespace appfiles {

// The whole response when the request is for /app or something below it; nothing when
// it is for another route.
std::optional<QByteArray> respond(const QByteArray& requestBytes);

}  // namespace appfiles
