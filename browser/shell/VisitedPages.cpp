#include "browser/shell/VisitedPages.h"

#include "common/history/VisitedHistory.h"

namespace browser {

history::VisitedHistory &VisitedPages()
{
    // Made after Qt SQL's own registry of connections (its constructor fills it), so it also goes
    // before it at exit.
    static history::VisitedHistory pages;
    return pages;
}

} // namespace browser
