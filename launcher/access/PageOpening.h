#pragma once

#include <QString>

namespace launcher {
class BrowserLink;
class BrowserPrestart;
} // namespace launcher

// How the launcher opens pages: in the game browser (LoadUrlInBrowser), in the desktop's default
// web browser (LoadUrl.h), and the debug log of requests.
namespace launcher::basExplorer {

// How long LoadUrlInBrowser waits for a started game browser's window.
constexpr int BrowserWaitLimitMs = 30000;

// Opens the address with the form data in the game browser, through the hub's link: starts "tvb -wait" from the program
// folder when "Tarvel Status Bar" is missing and waits for it (the launcher's messages keep running),
// then sends code 10 (caption and icon) and code 12 (address and form data). Flags and headers are
// not used. Failures show "Error in LoadUrl()". Returns false when the game browser did not come:
// tvb is missing or cannot be run, the started tvb ended before its window appeared, or the window
// did not appear within the wait limit (an information box says which, at once, and nothing is
// sent); and when the wait was cut short because the launcher is ending. A browser started ahead
// (prestart, may be null) that is on its way is waited for instead of starting another; the login
// tells prestart that the browser is the player's now.
bool LoadUrlInBrowser(BrowserLink *link, BrowserPrestart *prestart, const QString &address, int flags,
                      const QString &postData, const QString &headers);

// In debug mode, appends one entry to "logged.log" in the program folder: the local date and time,
// 75 "-", the text (passwords of form data masked), each line ended by CR LF. A file that cannot be
// written is a RuntimeError. Does nothing when debug mode is off.
void WriteLog(const QString &text);

// The three lines of one entry, as WriteLog writes them.
QString LogEntry(const QString &text);

} // namespace launcher::basExplorer
