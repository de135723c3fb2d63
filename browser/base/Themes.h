#pragma once

#include <QString>

class QWidget;

namespace commandbars {
class CommandBars;
}

// The look of the browser's command bars: "Blue" (built in), "Black" and "Aqua" (style files in
// "Styles" beside the program), and a custom skin (4), which only the shared settings can select.
namespace browser {

enum ThemeNumber : int { ThemeBlue = 1, ThemeBlack = 2, ThemeAqua = 3, ThemeCustomSkin = 4 };

// The style routine, for a window with command bars (or none): settles ActualStyle against the
// "CustomStyle" setting, then sets the bars' theme and themed frame and lays them out.
void ApplyStyle(commandbars::CommandBars *bars, QWidget *window);

// The theme routine for ActualStyle: 1 or lower the built-in look, 2 Black, 3 Aqua, program-wide;
// 4 and above change nothing.
void ApplyThemeImages(commandbars::CommandBars *bars);

// The folder of the theme style files: "Styles" beside the program unless a test gave another one
// (empty restores it).
QString StylesFolder();
void SetStylesFolder(const QString &folder);

} // namespace browser
