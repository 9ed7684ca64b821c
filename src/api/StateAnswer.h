#pragma once
// The answer to "state" and to every command: what the player shows now, as one JSON
// object, from its now-playing reply, its optional "state" reply and the playing
// track's id.
#include <QJsonObject>

namespace api {

QJsonObject playerState();

}  // namespace api
