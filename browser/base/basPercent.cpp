#include "browser/base/basPercent.h"

#include "browser/base/modStuff.h"

#include "common/gui/PictureBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace browser::basPercent {

void ShowPercentBar(gui::PictureBox *box, int percent, gui::ColourRef topColour, gui::ColourRef bottomColour,
                    const QString &text)
{
    gui::ShowPercentBar(
        box, percent, topColour, bottomColour, text, gui::PercentBarLook::BlackOnWhite,
        [](const QString &prompt, int style, const QString &title) { modStuff::MsgBox(prompt, style, title); });
}

void ShowProgress(gui::PictureBox *bar, QString &text, int progress, int maximum)
{
    int percent = 1;
    if (maximum != 0) {
        // Halves to the even neighbour, as the conversion to a whole number always did; anything
        // above 100 ends as 100 below, so a huge value need not fit first.
        const double exact = std::nearbyint(100.0 / maximum * progress);
        percent = exact > 100 ? 101 : int(std::max(exact, double(std::numeric_limits<int>::min())));
        if (bar)
            bar->setVisible(true);
    } else if (bar) {
        bar->setVisible(false);
    }
    if (percent > 100)
        percent = 100;
    text = QString::number(percent) + QLatin1Char('%');
    // Light blue at the top, white at the bottom.
    ShowPercentBar(bar, percent, 0xFF8080, 0xFFFFFF, text);
}

} // namespace browser::basPercent
