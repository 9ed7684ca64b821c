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
#include "server/HostCheck.h"
#include "server/LoginForm.h"
#include "server/RequestContext.h"
#include "server/ResponseAssembly.h"
#include "server/Routes.h"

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

}  // namespace

RequestHandler::RequestHandler(QObject* parent) : QObject(parent) {}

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
    const Answer answer = co_await handle(ctx);
    if (answer.routed && self) emit self->requestRouted(ctx.requestText);
    exchange.respond(answer.bytes, answer.how);
  } catch (const std::exception&) {
    Status("Quaverly Server: Exception!  Please restart");
    exchange.abort();
  }
}

async::Task<RequestHandler::Answer> RequestHandler::handle(RequestContext& ctx) {
  const http::Request& request = ctx.request;
  ctx.dtNow = QDateTime::currentDateTime();
  Status("Received request");
  ctx.greetingTime = ctx.dtNow;  // the same moment: one clock reading per request
  ctx.requestText = request.text;
  ctx.requestLine = request.method + ' ' + request.target;
  ctx.clientAddress = request.clientAddress;
  ctx.isIE5 = request.text.contains(QLatin1String("MSIE 5"), Qt::CaseInsensitive);
  ctx.timeStamp = QString::number(ctx.dtNow.toSecsSinceEpoch());
  // The API serves no pictures: another site's page may not reach it at all.
  const bool forApi = api::isApiRequest(request);
  if (const auto refusal = hostcheck::judge(request, !forApi && isPictureRequest(request))) {
    Status(refusal->logLine());
    co_return Answer{http::serialize(forApi ? api::refusedByHostCheck() : htmlResponse(refusal->page())), {}};
  }
  if (std::optional<http::Response> app = appfiles::respond(request)) co_return Answer{http::serialize(*app), {}};
  if (forApi) {
    emit requestRouted(ctx.requestText);
    const http::Response answered = co_await api::answer(request, *this);
    co_return Answer{http::serialize(answered), {}};
  }
  if (asks(request, kLogo.path)) co_return *picture(ctx);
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
  if (modMain.password.isEmpty() || admits(ctx.request)) return true;
  if (!ctx.request.is(u"POST", u"/login", true)) return false;
  return logIn(postedPassword(ctx.request.body), ctx.clientAddress, setCookie) == Login::Admitted;
}

bool RequestHandler::admits(const http::Request& request) { return sessions_.admits(request); }

api::Gate::Login RequestHandler::logIn(const QString& password, const QString& clientAddress, QString& setCookie) {
  if (throttle_.paused(clientAddress)) return Login::Paused;  // not even checked
  if (password.trimmed().left(255).trimmed().compare(modMain.password, Qt::CaseInsensitive) != 0) {
    if (throttle_.recordFailure(clientAddress))
      Status(QString::number(LoginThrottle::kMaxFailures) + " failed logins from " + clientAddress +
             ": its logins are not checked for the next " + QString::number(LoginThrottle::kPause.count()) +
             " seconds");
    return Login::Wrong;
  }
  setCookie = sessions_.open();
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
