#pragma once
// The JSON API under /api/v1/ (docs/api.md): the password gate shared with the pages,
// the checks every command passes, and the routing to the calls.
#include <QByteArray>
#include <QString>

namespace api {

// The pages' login, which the API shares: one login counts for both.
class Gate {
 public:
  enum class Login { Admitted, Wrong, Paused };
  virtual ~Gate() = default;
  // The request carries a valid session cookie.
  virtual bool admits(const QString& requestText) = 0;
  // Checks a password from the address against the setting, counting failures; a new
  // session's Set-Cookie line in setCookie when admitted.
  virtual Login logIn(const QString& password, const QString& clientAddress, QString& setCookie) = 0;
};

// Whether the request is one for the API (its target is under /api/).
bool isApiRequest(const QByteArray& request);

// The whole response to an API request.
QByteArray answer(const QByteArray& request, const QString& requestText, const QString& clientAddress, Gate& gate);

// The response when the host check refuses an API request.
QByteArray refusedByHostCheck();

}  // namespace api
