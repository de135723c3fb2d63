#include "browser/shell/AddressSuggestions.h"

#include "common/commandbars/CommandBarControl.h"

namespace browser {

QStringList ReadVisitedHistory(const QString &)
{
    return {};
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
        if (address.startsWith(QStringLiteral("http")) && ending != QStringLiteral("gif") && ending != QStringLiteral("jpg")
            && ending != QStringLiteral("zip"))
            box->AddItem(address);
    }
    if (!names.isEmpty())
        box->SetChecked(true);
}

} // namespace browser
