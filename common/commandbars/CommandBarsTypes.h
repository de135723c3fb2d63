#pragma once

// Numbers of the command bar component's kinds, positions, themes and key flags, as callers pass them.
namespace commandbars {

enum XTPControlType : int {
    xtpControlAny = 0, // FindControl only: any kind
    xtpControlButton = 1,
    xtpControlPopup = 2,
    xtpControlComboBox = 5,
    xtpControlEdit = 6,
    xtpControlCustom = 7,
    xtpControlLabel = 8,
};

enum XTPBarPosition : int {
    xtpBarTop = 0,
    xtpBarBottom = 1,
    xtpBarLeft = 2,
    xtpBarRight = 3,
};

enum XTPPaintTheme : int {
    xtpThemeOffice2000 = 0,
    xtpThemeOfficeXP = 1,
    xtpThemeOffice2003 = 2,
    xtpThemeNativeWinXP = 3, // the toolkit's own look, no theme sheet
    xtpThemeWhidbey = 4,
    xtpThemeOffice2007 = 5, // the theme sheet: the program-wide resource file, else the built-in blue
};

// Key binding flags (the accelerator table's).
enum KeyBindingFlag : int {
    FVIRTKEY = 1,
    FSHIFT = 4,
    FCONTROL = 8,
    FALT = 16,
};

// Toolbar images are square.
constexpr int ImageSize = 16;

} // namespace commandbars
