#include "pages/PlayerLines.h"

#include "app/TextCodec.h"

namespace pages {
namespace {

const QString kEntrySeparator = QStringLiteral("\"\\>");

// Inside a double-quoted attribute: nothing that ends it or starts a tag, no blank.
bool plainAddress(QStringView text) {
  for (const QChar c : text)
    if (c == '"' || c == '<' || c == '>' || c.isSpace()) return false;
  return true;
}

// Text between tags: nothing that starts or ends a tag or a quoted attribute.
bool plainText(QStringView text) {
  for (const QChar c : text)
    if (c == '"' || c == '<' || c == '>') return false;
  return true;
}

bool isListingLine(QStringView line) {
  static const QLatin1String heads[] = {QLatin1String("<a href=\"/playsong.qv?plid="),
                                        QLatin1String("<a class=\"hilite\" href=\"/playsong.qv?plid=")};
  static const QLatin1String tail("</a>");
  for (const QLatin1String head : heads) {
    if (!line.startsWith(head)) continue;
    const qsizetype close = line.indexOf(QLatin1String("\">"), head.size());
    const qsizetype labelAt = close + 2;
    if (close < 0 || !line.endsWith(tail) || labelAt > line.size() - tail.size()) return false;
    return plainAddress(line.sliced(head.size(), close - head.size())) &&
           plainText(line.sliced(labelAt, line.size() - tail.size() - labelAt));
  }
  return false;
}

}  // namespace

void appendListingLine(QString& out, QStringView line) {
  if (isListingLine(line))
    out += line;
  else
    out += text::htmlEscape(line.toString());
}

QString shownPlaylistEntry(const QString& entry) {
  const qsizetype separator = entry.indexOf(kEntrySeparator);
  const QString id = separator < 0 ? entry : entry.left(separator);
  // Without the separator, the whole entry stands for both.
  const QString name = separator < 0 ? entry : entry.mid(separator + kEntrySeparator.size());
  const bool idPlain = plainAddress(id), namePlain = plainText(name);
  if (idPlain && namePlain) return entry;
  return (idPlain ? id : text::percentEncode(id)) + kEntrySeparator + (namePlain ? name : text::htmlEscape(name));
}

}  // namespace pages
