#pragma once

namespace history {
class VisitedHistory;
}

namespace browser {

// The browser's history of visited pages: one for the process, at its default place
// (history::VisitedHistory::DefaultPath()), opened on first use. The page windows record into it,
// the address box reads it. Use it from the window thread.
history::VisitedHistory &VisitedPages();

} // namespace browser
