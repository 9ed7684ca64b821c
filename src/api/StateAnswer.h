#pragma once
// The answer to "state" and to every command: what the player shows now, as one JSON
// object, from its now-playing reply, its optional "state" reply and the playing
// track's id.
#include <QJsonObject>

#include "app/Async.h"

namespace api {

// The three reads go to the player together, in one round trip of a served player.
// While the player is not answering: what it last said, with the message.
async::Task<QJsonObject> playerState();

}  // namespace api
