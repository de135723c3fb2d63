#pragma once

#include <QString>
#include <QStringList>

namespace commandbars {
class CommandBarControl;
}

// The address box's list of visited addresses that contain the typed text.
namespace browser {

// The names of the visited-page entries of the browser's history (VisitedPages) that match the
// wildcard pattern, leaving out those on the game site; the latest visit first. Empty when the
// history cannot be read.
QStringList ReadVisitedHistory(const QString &pattern);

// Refills the box's list for the typed text; the box keeps the text as typed.
void SuggestAddresses(const QString &typed, commandbars::CommandBarControl *box);

} // namespace browser
