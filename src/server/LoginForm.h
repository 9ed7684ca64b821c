#pragma once
// The login form posts one field, "password"; browsers form-encode it.
#include <QByteArray>
#include <QString>

// The posted password: the "password" field of the form body, form-decoded ("+" is a
// blank, percent escapes undone), trimmed, at most its first 255 characters; empty when
// the body has none.
QString postedPassword(const QByteArray& body);
