#pragma once

#include <QString>

// The form data of the launcher window's two requests to the game site.
namespace launcher::GameRequests {

// "name=" + name + "&password=" + password + "&Browser=QMB", each value trimmed and form-encoded so
// that "&", "=", "+", "%" and ";" inside it reach the site whole.
QString LoginFormData(const QString &name, const QString &password);

// "AccountName=" ... "&AccountPassword=" ... "&AccountEmail=" ... "&Ref=" ... "&Browser=QMB".
QString AccountFormData(const QString &accountName, const QString &accountPassword, const QString &email,
                        const QString &referrer);

// The form data with the values of "password" and "AccountPassword" written as "********", for logs.
QString MaskPasswords(const QString &formData);

} // namespace launcher::GameRequests
