#pragma once
// Login sessions: a correct password gives that browser its own random session cookie;
// only requests that carry a valid one pass the password gate. A session ends at its
// logout, after kUnusedLimit unused, when kMaxSessions newer ones push it out (the least
// recently used goes first), or when the password changes. Sessions outlast a restart:
// they are kept in the data folder, readable by us alone, as hashes of their token and
// the password, never the tokens themselves. The application's own session (the
// watchdog's poll) lives in memory for the life of the process.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "app/HttpMessage.h"

class Sessions {
 public:
  using Clock = std::chrono::system_clock;  // the wall clock: it goes on across restarts
  static constexpr char kCookieName[] = "qvsession";
  static constexpr char kFileName[] = "Quaverly Sessions";
  static constexpr int kMaxSessions = 256;
  static constexpr std::chrono::hours kUnusedLimit{24 * 30};
  static constexpr std::chrono::hours kRenewAfter{24};

  // Takes up the sessions kept in the file, the data folder's kFileName for the server;
  // without a file they live in memory only.
  explicit Sessions(QString file = {});
  // Writes what is not written yet.
  ~Sessions();

  // A new browser session; its "Set-Cookie:" header line (without line end), marked
  // Secure for a request that came over HTTPS.
  QString open(const http::Request& request);
  // The request carries a valid session cookie; its session counts as used.
  bool admits(const http::Request& request);
  // The "Set-Cookie:" line that gives the request's session cookie its full lifetime
  // again, at most once a day a session; empty when none is due. A cookie in use is so
  // never forgotten by the browser before its session ends.
  QString renewal(const http::Request& request);
  // Ends the session of the request's cookie, if any; the "Set-Cookie:" line that makes
  // the browser forget the cookie.
  QString close(const http::Request& request);
  // "qvsession=<token>" for the application's own requests.
  QString applicationCookie() const { return QString(kCookieName) + "=" + appToken_; }
  int count() const { return int(sessions_.size()); }

  static QString setCookieLine(const QString& token, const http::Request& request);

  // Tests move time along.
  void setClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

 private:
  struct Session {
    Clock::time_point used;   // last used
    Clock::time_point saved;  // the last use the file holds
    // When this process last sent the cookie; unknown for sessions kept from before.
    std::optional<Clock::time_point> cookieSent;
  };
  // What the file holds for a token: its hash with the password's, so a session opened
  // under another password is never valid.
  static QByteArray keyOf(const QString& token);
  // The tokens of the request's session cookies.
  static QStringList tokensOf(const http::Request& request);
  void dropWhenPasswordChanged();
  // Drops the least recently used sessions beyond count.
  void keepAtMost(int count);
  void load();
  void saveSoon();
  void save();

  const QString file_;
  QHash<QByteArray, Session> sessions_;
  std::optional<QString> passwordOfSessions_;
  const QString appToken_ = newToken();
  // The file is written once the handler is done, one write for a burst of changes.
  QTimer saveTimer_;
  std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
  static QString newToken();
};
