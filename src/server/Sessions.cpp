/*
 * Keeps login sessions in memory in a hash map. Each entry is keyed by a value made from its token
 * and the current password, and holds the session's use times. open adds a session, admits checks
 * the request's cookies and marks the matching session used, renewal resends a cookie at most once
 * per kRenewAfter, and close removes a session. open, admits and close first check whether the
 * password has changed. Each change calls saveSoon, so a burst of changes ends in a single file
 * write once control returns to the event loop.
 */
#include "server/Sessions.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStringList>
#include <array>

#include "app/ActivityLog.h"
#include "app/ModMain.h"

namespace {

// A use is written to the file when it moves the last use by more than this: often
// enough for a 30-day limit, rarely enough not to write at every request.
constexpr std::chrono::hours kUseGranularity{1};

// Whole seconds since the clock's epoch: the number each file line stores, and the number load
// turns back into a time point.
qint64 secondsOf(Sessions::Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

}  // namespace

Sessions::Sessions(QString file) : file_(std::move(file)) {
  // Single-shot with interval 0, so the timeout fires when the event loop next runs, after the
  // current handler returns; while it is armed, saveSoon adds nothing.
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(0);
  QObject::connect(&saveTimer_, &QTimer::timeout, [this] { save(); });
  load();
}

// Only a pending save needs flushing here, because the timer dies with the object and would never
// fire.
Sessions::~Sessions() {
  if (saveTimer_.isActive()) save();
}

QString Sessions::newToken() {
  // Eight 32-bit words give 32 random bytes, which hex-encode to a 64-character token.
  std::array<quint32, 8> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  QByteArray bytes(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof words));
  return QString::fromLatin1(bytes.toHex());
}

QByteArray Sessions::keyOf(const QString& token) {
  // The hex of a SHA-256 digest is 64 characters, the length load demands of each key. Because the
  // password is hashed in, a password change leaves every stored key unmatched.
  return QCryptographicHash::hash((token + '\n' + modMain.password).toUtf8(), QCryptographicHash::Sha256).toHex();
}

QStringList Sessions::tokensOf(const http::Request& request) {
  QStringList tokens;
  // Every pair named kCookieName in every Cookie header is collected, so a request carrying two
  // such cookies has each one tried in turn.
  for (const QString& cookies : request.headerValues(u"cookie")) {
    for (const QString& pair : cookies.split(';')) {
      const qsizetype eq = pair.indexOf('=');
      if (eq >= 0 && pair.left(eq).trimmed() == QLatin1String(kCookieName)) tokens << pair.mid(eq + 1).trimmed();
    }
  }
  return tokens;
}

void Sessions::dropWhenPasswordChanged() {
  // The first call finds the optional empty and only records the password, so loaded sessions are
  // not cleared at start-up; under a new password keyOf simply no longer matches them.
  if (passwordOfSessions_ && *passwordOfSessions_ != modMain.password && !sessions_.isEmpty()) {
    sessions_.clear();
    saveSoon();
  }
  passwordOfSessions_ = modMain.password;
}

void Sessions::keepAtMost(int count) {
  // Each pass scans all entries for the earliest used time and erases that one, so trimming 258
  // entries to 255 takes three passes.
  while (sessions_.size() > count) {
    auto oldest = sessions_.begin();
    for (auto it = sessions_.begin(); it != sessions_.end(); ++it)
      if (it->used < oldest->used) oldest = it;
    sessions_.erase(oldest);
  }
}

QString Sessions::open(const http::Request& request) {
  dropWhenPasswordChanged();
  const Clock::time_point now = now_();
  // kMaxSessions - 1 leaves room for the new session: with 256 held, the least recently used goes
  // before the 257th is inserted.
  keepAtMost(kMaxSessions - 1);
  const QString token = newToken();
  // used, saved and cookieSent all start at now, because the line returned below is the first
  // send; renewal then waits kRenewAfter before sending another.
  sessions_.insert(keyOf(token), Session{now, now, now});
  saveSoon();
  return setCookieLine(token, request);
}

QString Sessions::setCookieLine(const QString& token, const http::Request& request) {
  // Max-Age is kUnusedLimit in seconds (720 hours, 2592000). close passes an empty token, which
  // gives Max-Age=0 so the browser drops the cookie.
  const qint64 maxAge = std::chrono::duration_cast<std::chrono::seconds>(kUnusedLimit).count();
  // Over HTTPS the browser is told never to send the cookie in the clear.
  const QString secure = request.scheme == QLatin1String("https") ? QStringLiteral("; Secure") : QString();
  return "Set-Cookie: " + QString(kCookieName) + "=" + token + "; Path=/; Max-Age=" +
         QString::number(token.isEmpty() ? 0 : maxAge) + secure + "; HttpOnly; SameSite=Strict";
}

bool Sessions::admits(const http::Request& request) {
  dropWhenPasswordChanged();
  const Clock::time_point now = now_();
  for (const QString& token : tokensOf(request)) {
    // The application's token is checked without a lookup and is never stored or expired.
    if (token == appToken_) return true;
    const auto found = sessions_.find(keyOf(token));
    if (found == sessions_.end()) continue;
    // An expired session is removed as soon as it is seen, and the loop goes on to any further
    // cookie.
    if (now - found->used >= kUnusedLimit) {
      sessions_.erase(found);
      saveSoon();
      continue;
    }
    found->used = now;
    // The file is rewritten only once the use has moved more than kUseGranularity past the use it
    // holds, so a session used every minute costs about one write an hour.
    if (now - found->saved > kUseGranularity) saveSoon();
    return true;
  }
  return false;
}

QString Sessions::renewal(const http::Request& request) {
  const Clock::time_point now = now_();
  for (const QString& token : tokensOf(request)) {
    const auto found = sessions_.find(keyOf(token));
    if (found == sessions_.end() || now - found->used >= kUnusedLimit) continue;
    // cookieSent is empty for sessions loaded from the file, so their first renewal after a
    // restart is always due.
    if (found->cookieSent && now - *found->cookieSent < kRenewAfter) return {};
    found->cookieSent = now;
    return setCookieLine(token, request);
  }
  return {};
}

QString Sessions::close(const http::Request& request) {
  dropWhenPasswordChanged();
  for (const QString& token : tokensOf(request))
    if (sessions_.remove(keyOf(token))) saveSoon();
  // Sent even when no session matched, so a stale cookie is forgotten too.
  return setCookieLine({}, request);
}

void Sessions::saveSoon() {
  if (!file_.isEmpty() && !saveTimer_.isActive()) saveTimer_.start();
}

// One line a session: the hash and the last use in seconds since 1970.
void Sessions::load() {
  if (file_.isEmpty()) return;
  QFile file(file_);
  if (!file.open(QIODevice::ReadOnly)) return;
  const Clock::time_point now = now_();
  // A line needs exactly a 64-character key and a number, separated by one space; anything else is
  // skipped, including the empty piece after the final newline.
  for (const QByteArray& line : file.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    bool ok = false;
    const qint64 seconds = fields.size() == 2 ? fields[1].toLongLong(&ok) : 0;
    if (!ok || fields[0].size() != 64) continue;
    const Clock::time_point used{std::chrono::seconds(seconds)};
    // Sessions already past the limit are not taken up; saved equals used because the file holds
    // that use.
    if (now - used < kUnusedLimit) sessions_.insert(fields[0], Session{used, used, std::nullopt});
  }
  keepAtMost(kMaxSessions);
}

void Sessions::save() {
  // Stopping the timer first lets the destructor call save directly without a second save
  // following.
  saveTimer_.stop();
  QByteArray text;
  for (auto it = sessions_.begin(); it != sessions_.end(); ++it) {
    // saved catches up with used, which resets the kUseGranularity check in admits.
    it->saved = it->used;
    text += it.key() + ' ' + QByteArray::number(secondsOf(it->used)) + '\n';
  }
  QSaveFile file(file_);
  // QSaveFile replaces the old file only at commit, so a failed write leaves the previous
  // contents; the file is readable and writable by the owner only.
  const bool written = file.open(QIODevice::WriteOnly) &&
                       file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                       file.write(text) == text.size() && file.commit();
  // A failure is only logged; the next change arms another save.
  if (!written) Status("Could not keep the login sessions in " + file.fileName() + ": " + file.errorString());
}
