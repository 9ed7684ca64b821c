#pragma once
// Values from the bus as plain Qt values. Qt D-Bus hands a property of a compound type
// (Metadata's a{sv}, a playlist's (oss)) over as a QDBusArgument that its typed property
// reader cannot always convert, and some players declare other types than they send; so
// the player reads what was actually sent: maps become QVariantMap, arrays and structures
// QVariantList, object paths their text, nested variants their content.
#include <QVariant>

namespace qvmpris {

QVariant unpackVariant(const QVariant& value);

// A text or a list of texts (xesam:artist, xesam:genre) as one text joined with ", ".
QString joinedText(const QVariant& value);

}  // namespace qvmpris
