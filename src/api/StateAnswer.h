#pragma once
// The answer to "state" and to every command: what the player shows now, as one JSON
// object, from its now-playing reply, its optional "state" reply, the playing track's
// id, the queue's header and the player's capabilities.
#include <QJsonObject>
#include <QStringList>

#include "app/Async.h"

namespace api {

// The reads (now playing, state, the playing track's id, the queue's header) go to the
// player together, in one round trip of a served player; what the player can do is asked
// now and then. While the player is not answering: what it last said, with the message,
// and "answering" false.
async::Task<QJsonObject> playerState();

// The structured words the player offers (its capabilities), asked now and then.
async::Task<QStringList> offeredWords();

}  // namespace api
