#pragma once

#include <QString>
#include <QStringList>

namespace commandbars {
class CommandBarControl;
}

// The address box's list of visited addresses that contain the typed text.
namespace browser {

// The names of the visited-page entries that match the wildcard pattern. The visited-pages history
// is not read yet: no entry matches.
QStringList ReadVisitedHistory(const QString &pattern);

// Refills the box's list for the typed text; the box keeps the text as typed.
void SuggestAddresses(const QString &typed, commandbars::CommandBarControl *box);

} // namespace browser
