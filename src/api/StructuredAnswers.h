#pragma once
// The players' structured replies (docs/players.md, section 8) as the API reads them: the
// queue's header and entries, and what a refused or missing word becomes for a client.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "api/ApiResponse.h"
#include "player/PlayerChannel.h"

namespace api {

struct QueueHeader {
  QString version;
  int length = 0;
  std::optional<int> current;  // the position that plays or is paused; nothing while stopped
};

struct QueueEntry {
  int position = 0;
  QString id, title, artist, album;
  std::optional<qint64> durationMs;
};

struct QueuePage {
  QueueHeader header;
  QList<QueueEntry> entries;
};

// The queue's header and entries; nothing when the reply holds no header.
std::optional<QueuePage> parseQueue(const QString& reply);
// {"version", "length", "current"}.
QJsonObject queueHeaderObject(const QueueHeader& header);

// What the client is told instead when the player did not do the word: 503 while it
// is not answering, 501 when it lacks the word (an empty reply), 409 with the player's
// own text when it refused (a message record). Nothing when the word was done.
std::optional<ApiResponse> refusalOf(const PlayerReply& reply);

// The words of a capabilities reply; empty when the player lacks the word.
QStringList parseCapabilities(const QString& reply);

// A duration in milliseconds as whole seconds, rounded.
inline int wholeSeconds(qint64 ms) { return int((ms + 500) / 1000); }

}  // namespace api
