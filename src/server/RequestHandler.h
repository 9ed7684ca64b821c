#pragma once
// Handles one complete request from start to finish: intake, the password gate, the
// picture routes, routing and the response, under one catch-all.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <optional>

#include "api/Api.h"
#include "db/DoResultPL.h"
#include "server/LoginThrottle.h"
#include "server/Sessions.h"

class ListeningSocket;
struct RequestContext;

class RequestHandler : public QObject, private api::Gate {
  Q_OBJECT
 public:
  explicit RequestHandler(ListeningSocket& socket, QObject* parent = nullptr);

  // Writes the whole response on the socket; false after the catch-all, when the
  // connection is to be closed without waiting for a send.
  bool TCPSocket1_DataAvailable(const QByteArray& request);

  // The search-results playlist that the request just handled asked for, once: its
  // response has been sent when the owner takes it.
  std::optional<ResultPlaylist> takeResultPlaylist();

  Sessions& sessions() { return sessions_; }
  LoginThrottle& loginThrottle() { return throttle_; }

 signals:
  // The text of each routed request, for the server window's request field.
  void requestRouted(const QString& requestText);

 private:
  void handle(const QByteArray& request);
  bool passesGate(RequestContext& ctx, QString& setCookie);
  // The login the pages and the API share.
  bool admits(const QString& requestText) override;
  Login logIn(const QString& password, const QString& clientAddress, QString& setCookie) override;
  bool answersPicture(const RequestContext& ctx);
  void HandleImage(const QString& name);
  void sendAlbumArt(const QString& fileName, const QString& contentType);
  void write(const QByteArray& header, const QByteArray& body);

  ListeningSocket& TCPSocket1;
  Sessions sessions_;
  LoginThrottle throttle_;
  std::optional<ResultPlaylist> resultPlaylist_;
};
