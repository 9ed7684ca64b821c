#include "server/LoginForm.h"

#include "app/TextCodec.h"

QString postedPassword(const QString& requestText) {
  const qsizetype at = requestText.indexOf(QLatin1String("password="), 0, Qt::CaseInsensitive);
  if (at < 0) return {};
  QString raw = requestText.mid(at + 9);
  const qsizetype amp = raw.indexOf('&');
  if (amp >= 0) raw.truncate(amp);
  raw.replace('+', ' ');
  return text::percentDecode(raw.trimmed()).left(255).trimmed();
}
