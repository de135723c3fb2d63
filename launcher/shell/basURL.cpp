/*
 * Selects the web cache entries that belong to a site and deletes them from the WebEngine caches
 * of two programs.
 */
#include "launcher/shell/basURL.h"

#include "common/webbrowser/WebProfile.h"
#include "common/webcache/CacheFolder.h"

namespace launcher::basURL {

bool IsPurged(const QString &address, const QString &matchText, bool all)
{
    if (matchText.isEmpty())
        return false;
    return address.contains(matchText, Qt::CaseInsensitive)
        && (all || address.contains(QLatin1String(".asp"), Qt::CaseInsensitive))
        && !address.contains(QLatin1String("cookie"), Qt::CaseInsensitive);
}

void PurgeCache(const QString &matchText, bool all)
{
    if (matchText.isEmpty())
        return;
    for (const QString &program : {QStringLiteral("qellauncher"), QStringLiteral("tvb")}) {
        webcache::DeleteEntries(webcache::EntryFolder(webbrowser::WebEngineCacheFolder(program)),
                                [&](const QString &address) { return IsPurged(address, matchText, all); });
    }
}

} // namespace launcher::basURL
