#include "launcher/base/basURL.h"

#include "common/webbrowser/WebProfile.h"
#include "common/webcache/CacheFolder.h"

#include <future>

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
    const auto purge = [&](const QString &program) {
        webcache::DeleteEntries(webcache::EntryFolder(webbrowser::WebEngineCacheFolder(program)),
                                [&](const QString &address) { return IsPurged(address, matchText, all); });
    };
    // The two folders share nothing: the browser's is purged beside the launcher's, which halves
    // the wait at exit on a machine with more than one core.
    auto browser = std::async(std::launch::async, purge, QStringLiteral("tvb"));
    purge(QStringLiteral("qellauncher"));
    browser.get();
}

} // namespace launcher::basURL
