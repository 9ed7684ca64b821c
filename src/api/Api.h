#pragma once
// The JSON API under /api/v1/ (docs/api.md): the password gate shared with the pages,
// the checks every command passes, and the routing to the calls.
#include <QString>
#include <optional>

#include "app/Async.h"
#include "app/HttpMessage.h"

namespace api {

// The pages' login, which the API shares: one login counts for both.
class Gate {
 public:
  // Paused: this address failed too often; Spaced: everyone's checks are spaced apart
  // after many failures, and the last was too recent.
  enum class Login { Admitted, Wrong, Paused, Spaced };
  virtual ~Gate() = default;
  // The request carries a valid session cookie.
  virtual bool admits(const http::Request& request) = 0;
  // Checks a password from the request's client address against the setting, counting
  // failures; a new session's Set-Cookie line in setCookie when admitted.
  virtual Login logIn(const QString& password, const http::Request& request, QString& setCookie) = 0;
  // Ends the session of the request's cookie; the Set-Cookie line that clears it.
  virtual QString logOut(const http::Request& request) = 0;
};

// Whether the request's target is under /api/: the API answers it, refusals included.
bool isApiRequest(const http::Request& request);

// The response to an API request, once its player calls (if any) have been answered.
// The request and the gate must outlive the task.
async::Task<http::Response> answer(const http::Request& request, Gate& gate);

// Whether the request is for the live state, /api/v1/events, which the server streams.
bool isEventsRequest(const http::Request& request);
// What refuses a request for the live state (no session while a password is set,
// another method than GET); nothing when it may have the stream.
std::optional<http::Response> refuseEvents(const http::Request& request, Gate& gate);

// The response when the host check refuses an API request.
http::Response refusedByHostCheck();

// The prefix of every call.
inline constexpr char kApiPrefix[] = "/api/v1/";

}  // namespace api
