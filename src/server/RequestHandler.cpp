#include "server/RequestHandler.h"

#include <QFile>
#include <QFileInfo>
#include <exception>

#include "api/ApiRequest.h"
#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "app/Paths.h"
#include "app/ServerWindowState.h"
#include "app/TextCodec.h"
#include "pages/LoginAndControlBar.h"
#include "pages/Pictures.h"
#include "server/AppFiles.h"
#include "server/HostCheck.h"
#include "server/ListeningSocket.h"
#include "server/LoginForm.h"
#include "server/RequestContext.h"
#include "server/ResponseAssembly.h"
#include "server/Routes.h"

namespace {

struct ImageRoute {
  const char* text;
  const char* name;
};

const ImageRoute kPictureRoutes[] = {
    {"GET /images/eclairs.jpg", "eclairs.jpg"},
    {"GET /images/middle_bar.png", "middle_bar.png"},
    {"GET /images/middle.png", "middle.png"},
    {"GET /images/title.png", "title.png"},
};

const char* const kAlbumArtRoutes[] = {"GET /wbfittemp.jpg", "GET /wbfittemp.png"};

// Answered with a picture and nothing else: the logo, the fixed pictures, the art.
bool isPictureRequest(const RequestContext& ctx) {
  if (ctx.contains("GET /ilogo.gif")) return true;
  for (const ImageRoute& route : kPictureRoutes)
    if (ctx.contains(QLatin1String(route.text))) return true;
  for (const char* route : kAlbumArtRoutes)
    if (ctx.contains(QLatin1String(route))) return true;
  return false;
}

}  // namespace

RequestHandler::RequestHandler(ListeningSocket& socket, QObject* parent)
    : QObject(parent), TCPSocket1(socket) {}

bool RequestHandler::TCPSocket1_DataAvailable(const QByteArray& request) {
  try {
    handle(request);
    return true;
  } catch (const std::exception&) {
    Status("Quaverly Server: Exception!  Please restart");
    return false;
  }
}

void RequestHandler::handle(const QByteArray& request) {
  modMain.dtNow = QDateTime::currentDateTime();
  Status("Received request");
  window1.handlingAnImage = false;
  // Only the request whose response is sent next may start a results playlist.
  resultPlaylist_.reset();
  RequestContext ctx;
  ctx.greetingTime = modMain.dtNow;  // the same moment: one clock reading per request
  ctx.requestText = text::fromRequestEncoding(request);
  ctx.clientAddress = TCPSocket1.RemoteAddress();
  window1.isIE5 = ctx.contains("MSIE 5");
  ctx.timeStamp = QString::number(modMain.dtNow.toSecsSinceEpoch());
  // The API serves no pictures: another site's page may not reach it at all.
  const bool forApi = api::isApiRequest(request);
  if (const auto refusal = hostcheck::judge(ctx.requestText, !forApi && isPictureRequest(ctx))) {
    Status(refusal->logLine());
    if (forApi) {
      TCPSocket1.Write(api::refusedByHostCheck());
      return;
    }
    const FramedResponse page = htmlResponse(refusal->page());
    write(page.header, page.body);
    return;
  }
  if (const auto app = appfiles::respond(request)) return TCPSocket1.Write(*app);
  if (forApi) {
    emit requestRouted(ctx.requestText);
    TCPSocket1.Write(api::answer(request, ctx.requestText, ctx.clientAddress, *this));
    return;
  }
  if (ctx.contains("GET /ilogo.gif")) {
    HandleImage("ilogo.gif");
    return;
  }
  QString setCookie;
  if (!passesGate(ctx, setCookie)) {
    const FramedResponse login = htmlResponse(LoginPage());
    write(login.header, login.body);
    return;
  }
  // A fresh context already holds the command word "nothing", no paging links, no done
  // flag and no results playlist to build.
  ctx.controlBar = ControlBar();
  if (answersPicture(ctx)) return;

  routeRequest(ctx);
  emit requestRouted(ctx.requestText);
  if (ctx.blDoPlayList) resultPlaylist_ = ResultPlaylist{ctx.TrackArray, ctx.TrackCount};
  if (!ctx.pagingLinks.isEmpty()) ctx.replyText = ctx.pagingLinks + ctx.replyText;
  const FramedResponse response = assembleResponse(ctx, setCookie);
  write(response.header, response.body);
}

std::optional<ResultPlaylist> RequestHandler::takeResultPlaylist() { return std::exchange(resultPlaylist_, {}); }

bool RequestHandler::passesGate(RequestContext& ctx, QString& setCookie) {
  if (modMain.password.isEmpty() || admits(ctx.requestText)) return true;
  if (!ctx.contains("POST /login")) return false;
  return logIn(postedPassword(ctx.requestText), ctx.clientAddress, setCookie) == Login::Admitted;
}

bool RequestHandler::admits(const QString& requestText) { return sessions_.admits(requestText); }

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

bool RequestHandler::answersPicture(const RequestContext& ctx) {
  for (const ImageRoute& route : kPictureRoutes) {
    if (ctx.contains(QLatin1String(route.text))) {
      HandleImage(QLatin1String(route.name));
      return true;
    }
  }
  if (ctx.contains(QLatin1String(kAlbumArtRoutes[0]))) {
    sendAlbumArt("wbfittemp.jpg", "image/jpeg");
    return true;
  }
  if (ctx.contains(QLatin1String(kAlbumArtRoutes[1]))) {
    sendAlbumArt("wbfittemp.png", "image/png");
    return true;
  }
  return false;
}

void RequestHandler::HandleImage(const QString& name) {
  const QByteArray response = pages::imageResponse(name);
  if (response.isEmpty()) return;
  window1.handlingAnImage = true;  // until its send completes: no progress lines
  TCPSocket1.Write(response);
}

void RequestHandler::sendAlbumArt(const QString& fileName, const QString& contentType) {
  const std::optional<QFileInfo> art = paths::albumArtFile(fileName);
  if (!art) throw RequestFailure("no album art");
  QFile file(art->filePath());
  if (!file.open(QIODevice::ReadOnly)) throw RequestFailure("album art unreadable");
  const QByteArray bytes = file.readAll();
  write(pages::albumArtHeader(contentType, bytes.size()), bytes);
}

void RequestHandler::write(const QByteArray& header, const QByteArray& body) {
  TCPSocket1.Write(header);
  TCPSocket1.Write(body);
}
