#pragma once
// The request as the server window shows it: whole, but with its secrets hidden, since
// anyone passing the screen reads it.
#include <QString>

#include "app/HttpMessage.h"

// The request text with every cookie's value and the posted password (a login form's
// field or the API's JSON member) written kHidden.
QString shownRequest(const http::Request& request);

inline constexpr char16_t kHidden[] = u"\u2022\u2022\u2022";
