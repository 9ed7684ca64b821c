/*
 * Finds a track's file location in an XML plist library by streaming it once, without building a
 * tree. It pairs each key element with the value after it, and it tracks dict nesting depth so
 * that a Location is matched only inside the same dict as the matching Track ID.
 */
#include "LibraryLocation.h"

#include <QFile>
#include <QXmlStreamReader>

namespace qvmpris {

QString trackLocation(const QString& libraryPath, const QString& trackId) {
  QFile file(libraryPath);
  if (trackId.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
  QXmlStreamReader xml(&file);
  QString key, currentId;
  int depth = 0, trackDepth = -1;
  while (!xml.atEnd()) {
    xml.readNext();
    // The post-decrement compares the depth before closing, so the current Track ID is forgotten
    // only when its own dict closes.
    if (xml.isEndElement() && xml.name() == QLatin1String("dict") && depth-- == trackDepth) currentId.clear();
    if (!xml.isStartElement()) continue;
    if (xml.name() == QLatin1String("dict")) ++depth;
    // Container elements carry no text of their own, so they are skipped and their children are
    // walked in turn.
    if (xml.name() == QLatin1String("dict") || xml.name() == QLatin1String("array") ||
        xml.name() == QLatin1String("plist"))
      continue;
    const bool isKey = xml.name() == QLatin1String("key");
    const QString text = xml.readElementText(QXmlStreamReader::SkipChildElements);
    if (isKey) {
      key = text;
      continue;
    }
    if (key == QLatin1String("Track ID")) {
      currentId = text;
      trackDepth = depth;
    } else if (key == QLatin1String("Location") && currentId == trackId && depth == trackDepth) {
      QString location = text;
      if (location.startsWith(QLatin1String("file://localhost/"))) location.replace(0, 16, QStringLiteral("file://"));
      return location;
    }
    key.clear();
  }
  return {};
}

}  // namespace qvmpris
