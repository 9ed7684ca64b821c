#pragma once
// Handles one complete request from start to finish: intake, the host check, the app's
// files and the API, the password gate, the picture routes, routing and the response,
// under one catch-all. A request that needs the player waits for its reply without
// holding anyone else up: each request runs as its own coroutine with its own context.
#include <QObject>
#include <QString>

#include "api/Api.h"
#include "app/Async.h"
#include "app/HttpMessage.h"
#include "app/Paths.h"
#include "server/EventStreams.h"
#include "server/ListeningSocket.h"
#include "server/LoginThrottle.h"
#include "server/Sessions.h"

struct RequestContext;

class RequestHandler : public QObject, private api::Gate {
  Q_OBJECT
 public:
  explicit RequestHandler(QObject* parent = nullptr);

  // Starts handling the request; the response is written when it is ready.
  void TCPSocket1_DataAvailable(const ListeningSocket::Exchange& exchange);

  Sessions& sessions() { return sessions_; }
  EventStreams& eventStreams() { return events_; }

  // Whether a request (or its first bytes) is for the API: its connection is quiet
  // (ListeningSocket::QuietTest).
  static bool isApiTraffic(const QByteArray& request);
  LoginThrottle& loginThrottle() { return throttle_; }

 signals:
  // The text of each routed request, its secrets hidden, for the server window's
  // request field.
  void requestRouted(const QString& requestText);

 private:
  // What a request is answered with, and how it goes out.
  struct Answer {
    QByteArray bytes;  // nothing at all for a picture that could not be read
    ListeningSocket::Reply how;
    bool routed = false;  // a page route answered it: the window shows the request
  };

  async::Task<void> serve(ListeningSocket::Exchange exchange);
  // Uses the handler only before its first wait; the API's login is checked before any.
  async::Task<Answer> handle(RequestContext& ctx);
  bool passesGate(RequestContext& ctx, QString& setCookie);
  // The login the pages and the API share.
  bool admits(const http::Request& request) override;
  Login logIn(const QString& password, const http::Request& request, QString& setCookie) override;
  QString logOut(const http::Request& request) override;
  std::optional<Answer> picture(const RequestContext& ctx);
  // The answer to an API request; stream: the head of the live state's stream.
  Answer apiAnswer(const http::Request& request, http::Response response, bool stream = false);

  Sessions sessions_{paths::dataFile(Sessions::kFileName)};
  EventStreams events_;
  LoginThrottle throttle_;
};
