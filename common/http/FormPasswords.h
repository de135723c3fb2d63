#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace http {

// What a log writes in place of a password.
inline constexpr char MaskedPassword[] = "********";

// True for the names of the password fields of the game site's forms, "password" and
// "AccountPassword" (the name as it reads once form-decoded).
bool IsPasswordField(QByteArrayView decodedName);

// Form data (application/x-www-form-urlencoded) fit for a log: the value of every password field
// becomes "********"; every other byte stays as it was, pairs without "=" included.
QByteArray MaskFormPasswords(QByteArrayView formData);

} // namespace http
