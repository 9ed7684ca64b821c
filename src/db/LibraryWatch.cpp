#include "db/LibraryWatch.h"

#include "app/ActivityLog.h"
#include "app/ModMain.h"
#include "db/DatabaseOperations.h"
#include "db/LibraryImport.h"
#include "player/PlayerChannel.h"
#include "player/Scripts.h"
#include "player/StructuredReply.h"

namespace db {

LibraryWatch::LibraryWatch(QObject* parent) : QObject(parent) {
  timer_.setInterval(kCheckEveryMs);
  connect(&timer_, &QTimer::timeout, this, [this] { check(); });
}

void LibraryWatch::start() { timer_.start(); }

void LibraryWatch::stop() { timer_.stop(); }

void LibraryWatch::setIntervals(int checkMs, int rebuildMs) {
  timer_.setInterval(checkMs);
  rebuildEveryMs_ = rebuildMs;
}

bool LibraryWatch::mayAsk() const {
  return modMain.blUseDB && modMain.loadcomplete && !importRunning() && PlayerChannel::instance().answering();
}

async::Task<void> LibraryWatch::check() {
  if (rebuilding_ && !importRunning()) {
    // The rebuild this watch started has ended: what it read is now the database's, or,
    // when it failed, the next check asks again from the old mark.
    rebuilding_ = false;
    if (modMain.loadcomplete) mark_ = nextMark_;
  }
  if (asking_ || !mayAsk()) co_return;
  asking_ = true;
  const QPointer<LibraryWatch> self(this);
  const QVariantList ask{"changes", mark_.isEmpty() ? QStringLiteral("x") : mark_};
  const PlayerReply reply = co_await itunes(ask);
  if (!self) co_return;
  asking_ = false;
  const QList<QStringList> records = parseRecords(reply.text);
  if (reply.unavailable || records.isEmpty() || records.front().value(0) != QLatin1String("changes")) {
    // A player without the word (an empty reply) is not asked again.
    if (!reply.unavailable && reply.text.isEmpty()) timer_.stop();
    co_return;
  }
  const QStringList& changes = records.front();
  if (mark_.isEmpty()) {
    mark_ = changes.value(1);  // the first answer: the database was read from this library
    co_return;
  }
  if (changes.value(2) == QLatin1String("true"))
    due_ = Rebuild::Library;
  else if (changes.value(3) == QLatin1String("true") && due_ == Rebuild::None)
    due_ = Rebuild::Playlists;
  if (due_ == Rebuild::None) {
    mark_ = changes.value(1);
    co_return;
  }
  if (sinceRebuild_.isValid() && sinceRebuild_.elapsed() < rebuildEveryMs_) co_return;  // later, at most once a minute
  if (!mayAsk()) co_return;
  const bool library = due_ == Rebuild::Library;
  Status(library ? QStringLiteral("The player's library changed: importing it again")
                 : QStringLiteral("The player's playlists changed: reloading them"));
  if (library ? DBLoad() : DBPLReload()) {
    nextMark_ = changes.value(1);
    rebuilding_ = true;
    due_ = Rebuild::None;
    sinceRebuild_.start();
  }
}

}  // namespace db
