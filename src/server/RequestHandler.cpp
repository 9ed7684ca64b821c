#include "server/RequestHandler.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <exception>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "db/DoResultPL.h"
#include "pages/LoginAndControlBar.h"
#include "pages/Pictures.h"
#include "server/AppFiles.h"
#include "server/EventStreams.h"
#include "server/ForwardedHeaders.h"
#include "server/HostCheck.h"
#include "server/LoginForm.h"
#include "server/RequestContext.h"
#include "server/ResponseAssembly.h"
#include "server/Routes.h"
#include "server/ShownRequest.h"

namespace {

struct ImageRoute {
  const char* path;
  const char* name;
};

// Open without login, like the pictures below.
const ImageRoute kLogo{"/ilogo.gif", "ilogo.gif"};

const ImageRoute kPictureRoutes[] = {
    {"/images/eclairs.jpg", "eclairs.jpg"},
    {"/images/middle_bar.png", "middle_bar.png"},
    {"/images/middle.png", "middle.png"},
    {"/images/title.png", "title.png"},
};

struct AlbumArtRoute {
  const char* path;
  const char* name;
  const char* contentType;
};

const AlbumArtRoute kAlbumArtRoutes[] = {
    {"/wbfittemp.jpg", "wbfittemp.jpg", "image/jpeg"},
    {"/wbfittemp.png", "wbfittemp.png", "image/png"},
};

// HTTP/1.1 keeps a connection unless the client says "close"; HTTP/1.0 only when asked.
bool keepsAlive(const http::Request& request) {
  const QString connection = request.header(u"connection").value_or(QString()).toLower();
  if (connection.contains(QLatin1String("close"))) return false;
  const QString line = request.text.section('\n', 0, 0);
  return !line.contains(QLatin1String("HTTP/1.0")) || connection.contains(QLatin1String("keep-alive"));
}

// Control characters of a client's request stay out of the log.
QString printable(QString text) {
  text.removeIf([](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
  return text;
}

bool asks(const http::Request& request, const char* path) {
  return request.is(u"GET", QString::fromLatin1(path), true);
}

// Answered with a picture and nothing else: the logo, the fixed pictures, the art.
bool isPictureRequest(const http::Request& request) {
  if (asks(request, kLogo.path)) return true;
  for (const ImageRoute& route : kPictureRoutes)
    if (asks(request, route.path)) return true;
  for (const AlbumArtRoute& route : kAlbumArtRoutes)
    if (asks(request, route.path)) return true;
  return false;
}

// The response sets (or clears) the cookie itself: a login or a logout.
bool hasSetCookie(const http::Response& response) {
  for (const QByteArray& header : response.headers)
    if (header.startsWith("Set-Cookie:")) return true;
  return false;
}

// The pages' logout: this browser's session ends.
bool isLogout(const http::Request& request) {
  return request.is(u"GET", u"/logout") || request.is(u"POST", u"/logout");
}

// What the request may do, as the host check judges it: anything but a GET changes
// something (a login, an API command), and so do the pages' command routes.
hostcheck::Access accessOf(const http::Request& request, bool forApi) {
  if (!forApi && isPictureRequest(request)) return hostcheck::Access::Picture;
  const bool get = request.method.compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0;
  if (!get || isLogout(request) || (!forApi && routeChangesSomething(request))) return hostcheck::Access::Change;
  return hostcheck::Access::Read;
}

}  // namespace

RequestHandler::RequestHandler(QObject* parent) : QObject(parent) {}

bool RequestHandler::isApiTraffic(const QByteArray& request) {
  // What comes before a newline or a query; the whole text when there is none.
  const auto before = [](const QByteArray& text, char end) {
    const qsizetype at = text.indexOf(end);
    return at < 0 ? text : text.first(at);
  };
  const QList<QByteArray> words = before(request, '\n').split(' ');
  if (words.size() < 2) return false;
  const QByteArray path = before(words[1], '?');
  return path == "/api" || path.startsWith("/api/");
}

// An API answer goes out without send-progress lines, on a connection kept open unless
// the client asks to close it, and is told in one log line.
RequestHandler::Answer RequestHandler::apiAnswer(const http::Request& request, http::Response response, bool stream) {
  const bool keep = keepsAlive(request);
  Status("API: " + printable(request.method + " " + request.path) + " " + QString::fromLatin1(response.status.left(3)));
  Answer answer;
  answer.how.quiet = true;
  if (stream) {
    answer.bytes = EventStreams::head(keep);
    answer.how.after = ListeningSocket::Reply::After::Stream;
    return answer;
  }
  response.headers.insert(qMin<qsizetype>(1, response.headers.size()), keep ? "Connection: keep-alive" : "Connection: close");
  if (!modMain.password.isEmpty() && !hasSetCookie(response))
    if (const QString renewed = sessions_.renewal(request); !renewed.isEmpty()) response.headers << renewed.toLatin1();
  answer.bytes = http::serialize(response);
  answer.how.after = keep ? ListeningSocket::Reply::After::KeepOpen : ListeningSocket::Reply::After::Close;
  return answer;
}

void RequestHandler::TCPSocket1_DataAvailable(const ListeningSocket::Exchange& exchange) {
  serve(exchange);  // goes on by itself until the response is written
}

async::Task<void> RequestHandler::serve(ListeningSocket::Exchange exchange) {
  // The handler may be gone when the player answers (Quit, a test's end): nothing of it
  // is used after a wait but through this.
  const QPointer<RequestHandler> self(this);
  RequestContext ctx;
  try {
    ctx.request = http::parse(exchange.request(), exchange.remoteAddress());
    if (exchange.secure()) ctx.request.scheme = QStringLiteral("https");
    // Behind a trusted reverse proxy, the client and the origin it addressed are the
    // proxy's word: decided once, here, for everything after.
    forwarded::believe(ctx.request, forwarded::trustedNetworks(modMain.TrustedProxies));
    const Answer answer = co_await handle(ctx);
    if (answer.routed && self) emit self->requestRouted(shownRequest(ctx.request));
    exchange.respond(answer.bytes, answer.how);
    if (answer.how.after == ListeningSocket::Reply::After::Stream && self) self->events_.add(exchange, ctx.request.prefix);
  } catch (const std::exception&) {
    Status("Quaverly Server: Exception!  Please restart");
    exchange.abort();
  }
}

async::Task<RequestHandler::Answer> RequestHandler::handle(RequestContext& ctx) {
  const http::Request& request = ctx.request;
  ctx.dtNow = QDateTime::currentDateTime();
  // The API's requests are told in one line each, once answered.
  const bool forApi = api::isApiRequest(request);
  if (!forApi) Status("Received request");
  ctx.greetingTime = ctx.dtNow;  // the same moment: one clock reading per request
  ctx.requestText = request.text;
  ctx.requestLine = request.method + ' ' + request.target;
  ctx.clientAddress = request.clientAddress;
  ctx.isIE5 = request.text.contains(QLatin1String("MSIE 5"), Qt::CaseInsensitive);
  ctx.timeStamp = QString::number(ctx.dtNow.toSecsSinceEpoch());
  // The API's pictures are for the app: another site's page may not reach the API at all.
  if (const auto refusal = hostcheck::judge(request, accessOf(request, forApi))) {
    Status(refusal->logLine());
    if (forApi) co_return apiAnswer(request, api::refusedByHostCheck());
    co_return Answer{http::serialize(htmlResponse(refusal->page())), {}};
  }
  if (std::optional<http::Response> app = appfiles::respond(request)) co_return Answer{http::serialize(*app), {}};
  if (forApi) {
    emit requestRouted(shownRequest(request));
    if (api::isEventsRequest(request)) {
      if (std::optional<http::Response> refused = api::refuseEvents(request, *this))
        co_return apiAnswer(request, *refused);
      co_return apiAnswer(request, {}, true);
    }
    const http::Response answered = co_await api::answer(request, *this);
    co_return apiAnswer(request, answered);
  }
  if (asks(request, kLogo.path)) co_return *picture(ctx);
  // Logged out, the browser gets the login page and forgets its cookie.
  if (isLogout(request) && !modMain.password.isEmpty())
    co_return Answer{http::serialize(htmlResponse(LoginPage(), logOut(request))), {}};
  QString setCookie;
  if (!passesGate(ctx, setCookie)) co_return Answer{http::serialize(htmlResponse(LoginPage())), {}};
  ctx.controlBar = ControlBar();
  if (std::optional<Answer> answer = picture(ctx)) co_return *answer;

  co_await routeRequest(ctx);
  if (!ctx.pagingLinks.isEmpty()) ctx.replyText = ctx.pagingLinks + ctx.replyText;
  Answer answer{http::serialize(assembleResponse(ctx, setCookie)), {}, true};
  // Page 1 of a search: its results playlist is built once the page has been sent.
  if (ctx.blDoPlayList)
    answer.how.sent = [tracks = ResultPlaylist{ctx.TrackArray, ctx.TrackCount}] { startResultPlaylist(tracks); };
  co_return answer;
}

bool RequestHandler::passesGate(RequestContext& ctx, QString& setCookie) {
  if (modMain.password.isEmpty()) return true;
  if (admits(ctx.request)) {
    setCookie = sessions_.renewal(ctx.request);
    return true;
  }
  if (!ctx.request.is(u"POST", u"/login", true)) return false;
  return logIn(postedPassword(ctx.request.body), ctx.request, setCookie) == Login::Admitted;
}

bool RequestHandler::admits(const http::Request& request) { return sessions_.admits(request); }

QString RequestHandler::logOut(const http::Request& request) { return sessions_.close(request); }

api::Gate::Login RequestHandler::logIn(const QString& password, const http::Request& request, QString& setCookie) {
  const QString& clientAddress = request.clientAddress;
  switch (throttle_.check(clientAddress)) {  // a password not checked is not counted
    case LoginThrottle::Check::Paused:
      return Login::Paused;
    case LoginThrottle::Check::Spaced:
      return Login::Spaced;
    case LoginThrottle::Check::Allowed:
      break;
  }
  if (password.trimmed().left(255).trimmed().compare(modMain.password, Qt::CaseInsensitive) != 0) {
    for (const QString& line : throttle_.recordFailure(clientAddress)) Status(line);
    return Login::Wrong;
  }
  setCookie = sessions_.open(request);
  return Login::Admitted;
}

std::optional<RequestHandler::Answer> RequestHandler::picture(const RequestContext& ctx) {
  ListeningSocket::Reply quiet;
  quiet.quiet = true;  // pictures go out without progress lines
  const auto fixed = [&](const ImageRoute& route) {
    // A picture that could not be read at start-up is answered with nothing.
    const std::optional<http::Response> reply = pages::imageReply(QLatin1String(route.name));
    return Answer{reply ? http::serialize(*reply) : QByteArray(), quiet};
  };
  if (asks(ctx.request, kLogo.path)) return fixed(kLogo);
  for (const ImageRoute& route : kPictureRoutes)
    if (asks(ctx.request, route.path)) return fixed(route);
  for (const AlbumArtRoute& route : kAlbumArtRoutes) {
    if (!asks(ctx.request, route.path)) continue;
    const std::optional<QFileInfo> art = paths::albumArtFile(route.name);
    if (!art) throw RequestFailure("no album art");
    QFile file(art->filePath());
    if (!file.open(QIODevice::ReadOnly)) throw RequestFailure("album art unreadable");
    return Answer{http::serialize(pages::albumArtReply(QLatin1String(route.contentType), file.readAll())), {}};
  }
  return std::nullopt;
}
