/*
 * Checks the program's own listener. While polling is on, a one-second timer counts up to
 * kPollInterval and shows the seconds left, then requests /poll with the listener's scheme and the
 * application's session cookie. A reply containing POLL OK is only logged; any other reply, and
 * any network error, restarts the server through WebServer. The poll is skipped while the status
 * is Stopped, and the count starts again in either case.
 */
#include "server/Watchdog.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QUrl>

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "server/Sessions.h"
#include "server/WebServer.h"

Watchdog::Watchdog(WebServer& server, Sessions& sessions, QObject* parent)
    : QObject(parent), server_(server), sessions_(sessions) {
  Timer1.setInterval(1000);
  connect(&Timer1, &QTimer::timeout, this, &Watchdog::Timer1_Action);
}

void Watchdog::setPolling(bool on) {
  // Stopping keeps timerCheck, so the count resumes where it left off when polling comes back on.
  if (on)
    Timer1.start();
  else
    Timer1.stop();
}

void Watchdog::clearCountdown() { setCountdown({}); }

void Watchdog::setCountdown(const QString& text) {
  stCheck_ = text;
  emit countdownChanged(text);
}

void Watchdog::Timer1_Action() {
  timerCheck += 1;
  // With kPollInterval of 60, the ticks show 59 down to 0, and the tick that shows 0 sends the
  // poll.
  setCountdown("Next server poll: " + QString::number(kPollInterval - qint64(timerCheck)));
  if (timerCheck < kPollInterval) return;
  if (modMain.ServerStatus.compare(QLatin1String("Stopped"), Qt::CaseInsensitive) != 0)
    poll();
  else
    Status("Server stopped. Skipping poll");
  timerCheck = 0;
}

void Watchdog::poll() {
  const bool tls = server_.TCPSocket1.speaksTls();
  QNetworkRequest request(QUrl((tls ? "https://" : "http://") + server_.listeningAddress() + "/poll"));
  // The application's own session, so the poll passes the password gate.
  request.setRawHeader("Cookie", sessions_.applicationCookie().toLatin1());
  // A bounded transfer turns a hung listener into an error, and so into a restart.
  request.setTransferTimeout(kPollTimeoutMs);
  QNetworkReply* reply = TCPSocket2.get(request);
  if (tls) {
    // Whoever signed the certificate, and whatever names it holds: the poll only needs
    // to know that it reached this very listener, which shows this very certificate.
    connect(reply, &QNetworkReply::sslErrors, this, [this, reply] {
      if (reply->sslConfiguration().peerCertificate() == server_.TCPSocket1.certificate()) reply->ignoreSslErrors();
    });
  }
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    // deleteLater rather than delete, since the reply is still read below inside its own signal.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError)
      TCPSocket2_Error(int(reply->error()));
    else
      TCPSocket2_PageReceived(QString::fromLatin1(reply->readAll()));
  });
}

void Watchdog::TCPSocket2_PageReceived(const QString& content) {
  // A case-insensitive substring test on the whole reply body.
  if (content.contains(QLatin1String("POLL OK"), Qt::CaseInsensitive)) {
    Status("Server poll - Good poll result");
    return;
  }
  if (content.contains(QLatin1String("BAD POLL"), Qt::CaseInsensitive))
    Status("Server poll - Bad poll result");
  else
    Status("Server poll - Unexpected Poll Result");
  server_.RestartServer();
}

void Watchdog::TCPSocket2_Error(int code) {
  Status("Server poll  - Error " + QString::number(code));
  server_.RestartServer();
}
