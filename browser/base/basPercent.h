#pragma once

#include "common/gui/PercentBar.h"

#include <QString>

namespace gui {
class PictureBox;
}

// The browser's copy of the percent bar, and the page-load progress on the status window's
// ProgressBar (hosted in the toolbar; PageProgress draws it).
namespace browser::basPercent {

// The browser's copy: clears first, covers in white, writes in black; failures go to MsgBox.
void ShowPercentBar(gui::PictureBox *box, int percent, gui::ColourRef topColour, gui::ColourRef bottomColour,
                    const QString &text);

// Draws progress of maximum on the bar (the status window's ProgressBar) and sets text to the
// percentage shown ("37%"). A maximum of 0 hides the bar and draws 1%; more than 100% is drawn as
// 100%. Without a bar only the drawing's failure is reported.
void ShowProgress(gui::PictureBox *bar, QString &text, int progress, int maximum);

} // namespace browser::basPercent
