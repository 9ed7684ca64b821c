/*
 * Routes requests under kApiPrefix to their handlers. findRoute matches the path against a fixed
 * table plus three routes handled by address: login, logout and events. refusal then checks the
 * session and the HTTP method, and for POST calls refuseCommand checks the Origin header, the
 * content type and the JSON body. After that the read or command coroutine produces an
 * ApiResponse, which answer passes through underPrefix with the request's prefix before turning it
 * into an http::Response. The Gate passed through holds the login sessions and throttles failed
 * logins.
 */
#include "api/Api.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <optional>

#include "api/ApiResponse.h"
#include "api/Calls.h"
#include "app/ModMain.h"
#include "app/TextCodec.h"

namespace api {
namespace {

using Read = Answer (*)(const http::Request&, const QString&);
using Command = Answer (*)(const QJsonObject&);

// In the table exactly one of read or command is set. That decides whether the call takes GET or
// POST.
struct Route {
  const char* name;  // the path after /api/v1/
  bool takesId;      // the path goes on with "/<id>"
  Read read;         // GET, or
  Command command;   // POST
};

// These have no handler and are recognised by address in refusal and respond, which deal with them
// before any handler would be called.
const Route kLogin{"login", false, nullptr, nullptr};
const Route kLogout{"logout", false, nullptr, nullptr};
// Answered by the server's event streams, after the checks here.
const Route kEvents{"events", false, nullptr, nullptr};

// Names are compared exactly, and the first route matched wins. A takesId route whose segment is
// empty or contains '/' ends the search with no route, so such a path is answered with 404.
const Route kRoutes[] = {
    {"state", false, getState, nullptr},
    {"playlists", false, getPlaylists, nullptr},
    {"playlist", true, getPlaylist, nullptr},
    {"search", false, getSearch, nullptr},
    {"browse/genres", false, getGenres, nullptr},
    {"browse/artists", false, getArtists, nullptr},
    {"browse/artist", true, getArtist, nullptr},
    {"queue", false, getQueue, nullptr},
    {"albums", false, getAlbums, nullptr},
    {"album", true, getAlbum, nullptr},
    {"art/track", true, getTrackArt, nullptr},
    {"art/album", true, getAlbumArt, nullptr},
    {"playpause", false, nullptr, postPlayPause},
    {"next", false, nullptr, postNext},
    {"previous", false, nullptr, postPrevious},
    {"volume", false, nullptr, postVolume},
    {"mute", false, nullptr, postMute},
    {"shuffle", false, nullptr, postShuffle},
    {"repeat", false, nullptr, postRepeat},
    {"play", false, nullptr, postPlay},
    {"playresults", false, nullptr, postPlayResults},
    {"seek", false, nullptr, postSeek},
    {"queue/add", false, nullptr, postQueueAdd},
    {"queue/move", false, nullptr, postQueueMove},
    {"queue/delete", false, nullptr, postQueueDelete},
    {"queue/clear", false, nullptr, postQueueClear},
    {"queue/play", false, nullptr, postQueuePlay},
};

struct Found {
  const Route* route = nullptr;
  QString id;
};

// The route for the path, matched exactly; an id is one percent-encoded segment.
Found findRoute(const QString& path) {
  if (!path.startsWith(QLatin1String(kApiPrefix))) return {};
  const QString call = path.mid(qsizetype(sizeof kApiPrefix) - 1);
  for (const Route* own : {&kLogin, &kLogout, &kEvents})
    if (call == QLatin1String(own->name)) return {own, {}};
  for (const Route& route : kRoutes) {
    const QString name = QLatin1String(route.name);
    if (call == name && !route.takesId) return {&route, {}};
    if (!route.takesId || !call.startsWith(name + "/")) continue;
    const QString segment = call.mid(name.size() + 1);
    if (segment.isEmpty() || segment.contains('/')) return {};
    return {&route, text::percentDecode(segment)};
  }
  return {};
}

bool isCommand(const Route& route) { return route.command || &route == &kLogin || &route == &kLogout; }

// Commands come from our own pages or from scripts that say so: an Origin naming this
// host (the host check has refused any other), a JSON content type and a JSON object.
std::optional<ApiResponse> refuseCommand(const http::Request& request, QJsonObject& body) {
  if (!request.header(u"origin"))
    return error(403, QStringLiteral("A command needs an Origin header naming this host."));
  const QString type = request.header(u"content-type").value_or(QString()).section(';', 0, 0).trimmed();
  if (type.compare(QLatin1String("application/json"), Qt::CaseInsensitive) != 0)
    return error(415, QStringLiteral("A command's body must be sent as application/json."));
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(request.body, &parseError);
  if (parseError.error != QJsonParseError::NoError || !document.isObject())
    return error(400, QStringLiteral("The body must be a JSON object."));
  body = document.object();
  return std::nullopt;
}

// With no password set, every login succeeds and no cookie is issued. Otherwise gate.logIn fills
// setCookie only on admission.
ApiResponse logIn(const QJsonObject& body, const http::Request& request, Gate& gate) {
  if (modMain.password.isEmpty()) return ok(QJsonObject{{"ok", true}});
  const QJsonValue password = body.value("password");
  if (!password.isString()) return error(400, QStringLiteral("password must be a text."));
  QString setCookie;
  switch (gate.logIn(password.toString(), request, setCookie)) {
    case Gate::Login::Paused:
      return error(429, QStringLiteral("Too many failed logins. Try again in a minute."));
    case Gate::Login::Spaced:
      return error(429, QStringLiteral("Too many failed logins on this server. Try again in a second."));
    case Gate::Login::Wrong:
      return error(401, QStringLiteral("Wrong password."));
    case Gate::Login::Admitted:
      break;
  }
  return {200, QJsonObject{{"ok", true}}, {}, setCookie, {}};
}

// What keeps a request from its call: no session while a password is set, no such
// call, another method.
std::optional<ApiResponse> refusal(const http::Request& request, Gate& gate, const Found& found) {
  if (!request.wellFormed) return error(400, QStringLiteral("The request line is not understood."));
  const bool isLogin = found.route == &kLogin;
  // Logging out needs no valid session: it ends the one the cookie names, if any.
  const bool isLogout = found.route == &kLogout;
  if (!isLogin && !isLogout && !modMain.password.isEmpty() && !gate.admits(request)) return error(401, QStringLiteral("Please log in."));
  if (!found.route) return error(404, QStringLiteral("No such call."));
  const QString method = isCommand(*found.route) ? QStringLiteral("POST") : QStringLiteral("GET");
  if (request.method != method) {
    ApiResponse refused = error(405, "This call takes " + method + ".");
    refused.allow = method;
    return refused;
  }
  return std::nullopt;
}

// Reads never parse the body. Login and logout pass refuseCommand too, so they also need an Origin
// header and a JSON object.
Answer respond(const http::Request& request, Gate& gate) {
  const Found found = request.wellFormed ? findRoute(request.path) : Found();
  if (std::optional<ApiResponse> refused = refusal(request, gate, found)) co_return *refused;
  const bool isLogin = found.route == &kLogin;
  const bool isLogout = found.route == &kLogout;
  if (found.route == &kEvents) co_return error(400, QStringLiteral("The events are a stream of their own."));
  if (!isCommand(*found.route)) {
    const ApiResponse read = co_await found.route->read(request, found.id);
    co_return read;
  }
  QJsonObject body;
  if (std::optional<ApiResponse> refused = refuseCommand(request, body)) co_return *refused;
  if (isLogin) co_return logIn(body, request, gate);
  if (isLogout) co_return ApiResponse{200, QJsonObject{{"ok", true}}, {}, gate.logOut(request)};
  const ApiResponse done = co_await found.route->command(body);
  co_return done;
}

}  // namespace

// A bare "/api" also counts as an API request. Since findRoute cannot match it, it ends in 401 or
// 404.
bool isApiRequest(const http::Request& request) {
  return request.wellFormed && (request.path == QLatin1String("/api") || request.path.startsWith(QLatin1String("/api/")));
}

async::Task<http::Response> answer(const http::Request& request, Gate& gate) {
  ApiResponse answered = co_await respond(request, gate);
  answered.body = underPrefix(answered.body, request.prefix);
  co_return answered.response();
}

bool isEventsRequest(const http::Request& request) {
  return request.wellFormed && findRoute(request.path).route == &kEvents;
}

// The events stream goes through the same checks as the event route: it is well formed, has a
// session when a password is set, and uses GET. An empty result lets the stream go on.
std::optional<http::Response> refuseEvents(const http::Request& request, Gate& gate) {
  const std::optional<ApiResponse> refused = refusal(request, gate, {&kEvents, {}});
  if (!refused) return std::nullopt;
  return refused->response();
}

http::Response refusedByHostCheck() {
  return error(403, QStringLiteral("Quaverly does not answer requests for another host or from another site."))
      .response();
}

}  // namespace api
