#pragma once

#include <QString>

namespace launcher::basURL {

// Takes the game's pages out of the HTML engine's disk cache of both programs, the launcher's own
// ("qellauncher") and the game browser's ("tvb"), so that the next visit asks the site again. An
// entry goes when its address, letter case ignored, contains matchText, is an ".asp" page (or any
// address when all is set), and does not contain "cookie". An empty matchText takes nothing: it
// would match every address.
//
// Reports nothing, ever: a folder or file it cannot read or delete is passed over. A running engine
// finds a deleted entry missing and fetches the address again.
void PurgeCache(const QString &matchText, bool all);

// Whether PurgeCache takes the entry of this address.
bool IsPurged(const QString &address, const QString &matchText, bool all);

} // namespace launcher::basURL
