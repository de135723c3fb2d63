/*
 * Builds the frame's "Standard" toolbar with the command-bars library and ties the toolbar image
 * strip to control ids, so each button shows the image whose slot holds its id.
 */
#include "browser/shell/StandardToolbar.h"

#include "common/commandbars/CommandBar.h"
#include "common/commandbars/CommandBarControl.h"
#include "common/commandbars/CommandBars.h"

#include <QPixmap>

namespace browser {

using namespace commandbars;

CommandBar *AddStandardToolbar(CommandBars *bars, QWidget *progressBox)
{
    CommandBar *bar = bars->Add(QStringLiteral("Standard"), xtpBarTop);
    bar->Add(xtpControlButton, ControlId::New, QStringLiteral("&New"));
    bar->Add(xtpControlButton, ControlId::Back, QStringLiteral("&Back"));
    bar->Add(xtpControlButton, ControlId::Forward, QStringLiteral("&Forward"));
    bar->Add(xtpControlLabel, 0, QStringLiteral("Address"));
    // Its list holds the address suggestions; Go finds this box again by its id, 701, and reads
    // its text.
    CommandBarControl *address = bar->Add(xtpControlComboBox, ControlId::Address, QStringLiteral("&Links"));
    address->SetDropDownListStyle(true);
    address->SetWidth(300);
    bar->Add(xtpControlButton, ControlId::Go, QStringLiteral("&Go"));
    // SetBeginGroup starts a new group at the Search label, and again at the progress control.
    bar->Add(xtpControlLabel, 0, QStringLiteral("Search"))->SetBeginGroup(true);
    CommandBarControl *searchBox = bar->Add(xtpControlEdit, ControlId::SearchBox, QStringLiteral("&Search"));
    searchBox->SetWidth(150);
    // The edit starts with the text Google, so pressing Search before any typing searches for that
    // word.
    searchBox->SetText(QStringLiteral("Google"));
    searchBox->SetToolTipText(QStringLiteral("Google"));
    bar->Add(xtpControlButton, ControlId::Search, QStringLiteral("&Search"));
    // A theme id minus 4000 gives the stored style number: 4001 to 4003 give 1 to 3.
    CommandBarControl *themes = bar->Add(xtpControlPopup, ControlId::Themes, QStringLiteral("&Themes"));
    themes->PopupBar()->Add(xtpControlButton, ControlId::ThemeBlue, QStringLiteral("Blue"));
    themes->PopupBar()->Add(xtpControlButton, ControlId::ThemeBlack, QStringLiteral("Black"));
    themes->PopupBar()->Add(xtpControlButton, ControlId::ThemeAqua, QStringLiteral("Aqua"));
    // Hosts the progress box widget; it is disabled because it only displays progress and issues
    // no command.
    CommandBarControl *progress = bar->Add(xtpControlCustom, ControlId::Progress, QString());
    progress->SetHandle(progressBox);
    progress->SetBeginGroup(true);
    progress->SetEnabled(false);
    return bar;
}

void LoadToolbarImages(CommandBars *bars)
{
    // Seven 16 x 16 images; 0 and 2 are not used. Magenta is the transparent colour.
    const QPixmap strip(QStringLiteral(":/browser/toolbar.bmp"));
    bars->LoadImages(strip,
                     {0, ControlId::New, 0, ControlId::Search, ControlId::Go, ControlId::Back, ControlId::Forward},
                     QColor(255, 0, 255));
}

} // namespace browser
