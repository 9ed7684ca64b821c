#include "server/ShownRequest.h"

#include <QRegularExpression>

namespace {

const QString hidden = QString::fromUtf16(kHidden);

// "Cookie: a=1; b=2" as "Cookie: a=•••; b=•••": another program on this host name gets
// its cookies sent here too.
QString cookieLine(const QString& line) {
  const qsizetype colon = line.indexOf(':');
  const bool cr = line.endsWith('\r');
  QStringList pairs = line.mid(colon + 1, line.size() - colon - 1 - (cr ? 1 : 0)).split(';');
  for (QString& pair : pairs) {
    const qsizetype eq = pair.indexOf('=');
    if (eq >= 0) pair = pair.left(eq + 1) + hidden;
  }
  return line.left(colon + 1) + pairs.join(';') + (cr ? "\r" : "");
}

QString shownBody(QString body) {
  // The login form's field up to the next field, and the API's member up to its closing
  // quote (escaped quotes inside it included).
  static const QRegularExpression formField(QStringLiteral("((?:^|&)password=)[^&]*"),
                                            QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression jsonMember(QStringLiteral(R"re(("password"\s*:\s*")(?:[^"\\]|\\.)*")re"));
  body.replace(formField, "\\1" + hidden);
  body.replace(jsonMember, "\\1" + hidden + '"');
  return body;
}

}  // namespace

QString shownRequest(const http::Request& request) {
  // One character a byte: the body is the text's end.
  const qsizetype bodyStart = request.text.size() - request.body.size();
  QStringList lines = request.text.left(bodyStart).split('\n');
  for (QString& line : lines) {
    const qsizetype colon = line.indexOf(':');
    if (colon > 0 && line.left(colon).trimmed().compare(QLatin1String("cookie"), Qt::CaseInsensitive) == 0)
      line = cookieLine(line);
  }
  return lines.join('\n') + shownBody(request.text.mid(bodyStart));
}
