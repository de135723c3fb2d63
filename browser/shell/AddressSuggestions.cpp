#include "browser/shell/AddressSuggestions.h"

#include "browser/base/VisitedPages.h"
#include "browser/base/basExplorer.h"

#include "common/commandbars/CommandBarControl.h"
#include "common/history/VisitedHistory.h"

namespace browser {

QStringList ReadVisitedHistory(const QString &pattern)
{
    QStringList names = VisitedPages().MatchingNames(history::VisitedHistory::NormalHistoryEntry, pattern);
    // The game site by the same rule as everywhere else in the browser (an unknown domain leaves
    // nothing out).
    names.removeIf([](const QString &name) { return basExplorer::IsGameSite(name); });
    return names;
}

void SuggestAddresses(const QString &typed, commandbars::CommandBarControl *box)
{
    if (typed.isEmpty() || !box)
        return;
    const QString pattern = QLatin1Char('*') + typed + QLatin1Char('*');
    box->ResetContent();
    box->SetText(typed);
    const QStringList names = ReadVisitedHistory(pattern);
    for (const QString &name : names) {
        const qsizetype at = name.indexOf(QLatin1Char('@'));
        const QString address = at < 0 ? name : name.mid(at + 1);
        const QString ending = address.right(3);
        if (address.startsWith(QStringLiteral("http")) && ending != QStringLiteral("gif")
            && ending != QStringLiteral("jpg") && ending != QStringLiteral("zip"))
            box->AddItem(address);
    }
    if (!names.isEmpty())
        box->SetChecked(true);
    // Shown under the box while the player types on, as browsers show what they suggest.
    if (box->ListCount() > 0)
        box->DropDownList();
}

} // namespace browser
