#pragma once

class QWidget;

namespace commandbars {
class CommandBar;
class CommandBars;
} // namespace commandbars

// The frame's toolbar "Standard": its controls, ids and images.
namespace browser {

namespace ControlId {
constexpr int New = 100;
constexpr int Back = 105;
constexpr int Forward = 145;
constexpr int Go = 700;
constexpr int Address = 701;
constexpr int Progress = 703;
constexpr int Search = 800;
constexpr int SearchBox = 801;
constexpr int Themes = 4000;
constexpr int ThemeBlue = 4001;
constexpr int ThemeBlack = 4002;
constexpr int ThemeAqua = 4003;
} // namespace ControlId

// Adds "Standard" at the top with its controls, in order; the progress box is shown in control 703.
commandbars::CommandBar *AddStandardToolbar(commandbars::CommandBars *bars, QWidget *progressBox);

// Cuts the toolbar image strip: image 1 to New, 3 to Search, 4 to Go, 5 to Back, 6 to Forward.
void LoadToolbarImages(commandbars::CommandBars *bars);

} // namespace browser
