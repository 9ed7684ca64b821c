#pragma once
// Where a track of the library file lives, so that a song chosen from Quaverly's track
// database can be opened in the desktop player.
#include <QString>

namespace qvmpris {

// The Location of the track with this Track ID in a library file in the iTunes export
// layout, as a URI a player opens ("file://localhost/…" becomes "file:///…"); empty when
// the file or the track is missing.
QString trackLocation(const QString& libraryPath, const QString& trackId);

}  // namespace qvmpris
