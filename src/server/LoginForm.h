#pragma once
// The login form posts one field, "password"; browsers form-encode it.
#include <QString>

// The posted password: form-decoded ("+" is a blank, percent escapes undone), trimmed,
// at most its first 255 characters; empty when the request posts none.
QString postedPassword(const QString& requestText);
