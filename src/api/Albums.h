#pragma once
// The albums of the track database as the API lists them, and the paths of the pictures.
#include <QString>

namespace api {

// The paths of a picture, from the server's root: "/api/v1/art/album/<id>" and
// "/api/v1/art/track/<id>" (ids percent-encoded).
QString albumArtPath(const QString& albumId);
QString trackArtPath(const QString& trackId);

}  // namespace api
