#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>

// Program-wide values of the game browser: set at start (and by the windows named beside them),
// kept for the whole process, never saved.
namespace browser {
class PageFrame;
}

namespace browser::basExplorer {

// Started with exactly "-wait": the launcher commands this browser.
inline bool WaitMode = false;
// The theme number of the command bars (1 Blue, 2 Black, 3 Aqua, 4 a custom skin).
inline int ActualStyle = 1;
// The frame's title and the tray tip.
inline QString CaptionText;
// What the next page window opens: an address, "skip" (its creator navigates it) or empty (it
// chooses by itself).
inline QString PendingUrl;
// The existing custom icon file, or empty.
inline QString IconPath;
// The frame while it exists.
inline QPointer<PageFrame> FrameRef;
// The command line as one text, without the program's path.
inline QString CommandLine;

inline const QString SkipMarker = QStringLiteral("skip");

// Application names in the settings store (the keys are in BrowserSettings): the browser's own,
// which is its product name, and the one it shares with the launcher.
inline const QString BrowserApplication = QStringLiteral("Tarvel Browser");
inline const QString SharedApplication = QStringLiteral("Qel Shared");

// The game site's home page: its root page "/".
QString HomePage();
// True when the address lies on the game site (a substring test on its domain).
bool IsGameSite(const QString &address);

// A stored number as a 32-bit integer: blanks around it allowed, halves to the even neighbour.
// A text that is no number is a Type mismatch (13), one beyond the range an Overflow (6).
int ToLong(const QString &text);

// The program's own icon (the status window's, the frame's and the tray's when no custom icon).
QIcon ProgramIcon();

} // namespace browser::basExplorer
