#include "common/basic/BasicText.h"
#include "launcher/access/GameRequests.h"

#include "common/webbrowser/PostData.h"

#include <QStringList>

namespace launcher::GameRequests {
namespace {

QString pair(const char *key, const QString &value)
{
    return QLatin1String(key) + QLatin1Char('=') + webbrowser::FormUrlEncode(platform::TrimBlanks(value));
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
    QStringList pairs = formData.split(QLatin1Char('&'));
    for (QString &item : pairs) {
        const QString key = item.section(QLatin1Char('='), 0, 0);
        if (item.contains(QLatin1Char('='))
            && (key == QLatin1String("password") || key == QLatin1String("AccountPassword")))
            item = key + QStringLiteral("=********");
    }
    return pairs.join(QLatin1Char('&'));
}

} // namespace launcher::GameRequests
