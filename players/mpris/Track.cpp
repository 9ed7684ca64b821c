/*
 * Turns one MPRIS Metadata map into a Track, naming the track after the file in xesam:url when its
 * title is empty.
 */
#include "Track.h"

#include <QUrl>

#include "Unpack.h"

namespace qvmpris {

namespace {

// The year is kept only when the first four characters are all digits: "2019-05-01" gives "2019",
// while "May 2019" gives an empty text.
QString yearOf(const QString& created) {
  const QString year = created.left(4);
  bool digits = year.size() == 4;
  for (QChar c : year) digits = digits && c.isDigit();
  return digits ? year : QString();
}

}  // namespace

Track trackFrom(const QVariantMap& m) {
  Track t;
  t.id = m.value("mpris:trackid").toString();
  t.artist = joinedText(m.value("xesam:artist"));
  t.title = joinedText(m.value("xesam:title"));
  if (t.title.isEmpty()) t.title = QUrl(m.value("xesam:url").toString()).fileName();
  t.album = m.value("xesam:album").toString();
  t.genre = joinedText(m.value("xesam:genre"));
  t.year = yearOf(m.value("xesam:contentCreated").toString());
  t.lengthUs = m.value("mpris:length").toLongLong();
  t.artUrl = m.value("mpris:artUrl").toString();
  t.url = m.value("xesam:url").toString();
  return t;
}

}  // namespace qvmpris
