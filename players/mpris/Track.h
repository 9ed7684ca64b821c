#pragma once
// A track as the desktop player describes it in its Metadata (an a{sv} map).
#include <QString>
#include <QVariantMap>

namespace qvmpris {

struct Track {
  QString id;  // mpris:trackid, an object path
  QString artist, title, album, genre, year;
  qint64 lengthUs = 0;
  QString artUrl;
  QString url;  // xesam:url, where the player reads the track from
};

// Artists and genres that come as lists are joined with ", "; the year is the first four
// digits of xesam:contentCreated; a track without a title is named after its file.
Track trackFrom(const QVariantMap& metadata);

}  // namespace qvmpris
