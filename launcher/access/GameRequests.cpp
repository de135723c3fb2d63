/*
 * Builds the form bodies of the launcher's login and account requests, plus a masked copy for
 * logs. Every value goes through pair, so the fixed keys and the closing "&Browser=QMB" stay the
 * only separators. MaskPasswords hands the UTF-8 bytes to the shared HTTP masking rule and
 * converts the result back.
 */
#include "launcher/access/GameRequests.h"
#include "common/basic/BasicText.h"

#include "common/http/FormPasswords.h"
#include "common/webbrowser/PostData.h"

#include <QStringList>

namespace launcher::GameRequests {
namespace {

QString pair(const char *key, const QString &value)
{
    // The value is trimmed before it is encoded, so " bob " is sent as "name=bob".
    return QLatin1String(key) + QLatin1Char('=') + webbrowser::FormUrlEncode(basic::TrimBlanks(value));
}

} // namespace

QString LoginFormData(const QString &name, const QString &password)
{
    return pair("name", name) + QLatin1Char('&') + pair("password", password) + QStringLiteral("&Browser=QMB");
}

QString AccountFormData(const QString &accountName, const QString &accountPassword, const QString &email,
                        const QString &referrer)
{
    return pair("AccountName", accountName) + QLatin1Char('&') + pair("AccountPassword", accountPassword)
           + QLatin1Char('&') + pair("AccountEmail", email) + QLatin1Char('&') + pair("Ref", referrer)
           + QStringLiteral("&Browser=QMB");
}

QString MaskPasswords(const QString &formData)
{
    // The game site's log masks with the same rule.
    return QString::fromUtf8(http::MaskFormPasswords(formData.toUtf8()));
}

} // namespace launcher::GameRequests
