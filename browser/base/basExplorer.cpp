/*
 * Small helpers: the home page and game-site test from the current site configuration, a
 * text-to-int conversion that throws type-mismatch or overflow errors, and the program icon.
 */
#include "browser/base/basExplorer.h"

#include "common/basic/RuntimeError.h"
#include "common/platform/store/Sites.h"

#include <cmath>
#include <limits>

namespace browser::basExplorer {

QString HomePage()
{
    return platform::Sites::current().game + QLatin1Char('/');
}

bool IsGameSite(const QString &address)
{
    const QString &domain = platform::Sites::current().gameDomain;
    // An empty domain matches nothing; otherwise the domain anywhere in the address counts.
    return !domain.isEmpty() && address.contains(domain);
}

int ToLong(const QString &text)
{
    bool ok = false;
    // " 2.6 " reads as 2.6; empty or non-numeric text throws type mismatch.
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(value))
        throw basic::RuntimeError(basic::ErrTypeMismatch, QStringLiteral("Type mismatch"));
    // nearbyint uses the current rounding mode, by default ties to even: 2.5 gives 2, 3.5 gives 4;
    // infinity fails the range check as overflow.
    const double whole = std::nearbyint(value);
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        throw basic::RuntimeError(basic::ErrOverflow, QStringLiteral("Overflow"));
    return int(whole);
}

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/browser/tvb-%1.png").arg(size), QSize(size, size));
    return icon;
}

} // namespace browser::basExplorer
