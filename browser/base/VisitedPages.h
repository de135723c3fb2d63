#pragma once

namespace history {
class VisitedHistory;
}

namespace webbrowser {
class WebBrowser;
}

namespace browser {

// The browser's history of visited pages: one for the process, at its default place
// (history::VisitedHistory::DefaultPath()), opened on first use. The page windows record into it,
// the address box reads it. Use it from the window thread.
history::VisitedHistory &VisitedPages();

// Records each page the control shows into VisitedPages() once it has loaded. A navigation that
// fails (no answer, an error status) leaves no entry to be suggested later, nor does one stopped or
// replaced before its page came, nor a page made in place (the failure page).
void RecordLoadedPages(webbrowser::WebBrowser *browser);

} // namespace browser
