/*
 * Takes the first field named "password" in any letter case and form-decodes its value: "+"
 * becomes a blank, then percent escapes are undone.
 */
#include "server/LoginForm.h"

#include <QStringList>

#include "app/TextCodec.h"

QString postedPassword(const QByteArray& body) {
  for (const QString& field : text::fromRequestEncoding(body).split('&')) {
    if (!field.startsWith(QLatin1String("password="), Qt::CaseInsensitive)) continue;
    QString raw = field.mid(9);
    raw.replace('+', ' ');
    return text::percentDecode(raw.trimmed()).left(255).trimmed();
  }
  return {};
}
