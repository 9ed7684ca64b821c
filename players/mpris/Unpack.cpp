/*
 * Turns what Qt D-Bus hands over into plain Qt values. unpackVariant strips nested variants, turns
 * object paths and signatures into text and string lists into variant lists. readArgument walks a
 * QDBusArgument recursively, reading one element per call and building maps and lists. joinedText
 * then flattens such lists into one text.
 */
#include "Unpack.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QStringList>

namespace qvmpris {

namespace {

QVariant readArgument(const QDBusArgument& arg) {
  switch (arg.currentType()) {
    case QDBusArgument::BasicType:
      return unpackVariant(arg.asVariant());
    case QDBusArgument::VariantType: {
      QDBusVariant inner;
      arg >> inner;
      return unpackVariant(inner.variant());
    }
    case QDBusArgument::ArrayType: {
      // A byte array (signature ay) is read whole as a QByteArray rather than as a list of
      // one-byte variants.
      if (arg.currentSignature() == "ay") {
        QByteArray bytes;
        arg >> bytes;
        return bytes;
      }
      QVariantList items;
      arg.beginArray();
      while (!arg.atEnd()) items << readArgument(arg);
      arg.endArray();
      return items;
    }
    case QDBusArgument::StructureType: {
      QVariantList fields;
      arg.beginStructure();
      while (!arg.atEnd()) fields << readArgument(arg);
      arg.endStructure();
      return fields;
    }
    case QDBusArgument::MapType: {
      QVariantMap map;
      arg.beginMap();
      while (!arg.atEnd()) {
        // Each map entry is read as a key and then a value from the same argument, in that order;
        // a key becomes text even when it arrives as a number.
        arg.beginMapEntry();
        const QString key = readArgument(arg).toString();
        map.insert(key, readArgument(arg));
        arg.endMapEntry();
      }
      arg.endMap();
      return map;
    }
    default:
      return {};
  }
}

}  // namespace

QVariant unpackVariant(const QVariant& value) {
  if (value.metaType() == QMetaType::fromType<QDBusVariant>()) return unpackVariant(value.value<QDBusVariant>().variant());
  if (value.metaType() == QMetaType::fromType<QDBusArgument>()) return readArgument(value.value<QDBusArgument>());
  if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) return value.value<QDBusObjectPath>().path();
  if (value.metaType() == QMetaType::fromType<QDBusSignature>()) return value.value<QDBusSignature>().signature();
  if (value.metaType() == QMetaType::fromType<QStringList>()) {
    QVariantList items;
    for (const QString& s : value.toStringList()) items << s;
    return items;
  }
  return value;
}

QString joinedText(const QVariant& value) {
  // A single value goes through toString; in a list, empty items are dropped, so ["A", "", "B"]
  // gives "A, B".
  if (value.metaType() != QMetaType::fromType<QVariantList>()) return value.toString();
  QStringList parts;
  for (const QVariant& item : value.toList())
    if (const QString text = item.toString(); !text.isEmpty()) parts << text;
  return parts.join(", ");
}

}  // namespace qvmpris
