#pragma once

#include "browser/base/basExplorer.h"

#include "common/platform/store/SettingKey.h"

// Every settings key the browser reads or writes (section "Settings"), with what a missing value
// reads as and how the text is taken. Nothing else in the browser spells a key.
namespace browser::BrowserSettings {

// The browser's own keys, under its product name.

// The frame's title and the tray's tip. The status window reads it with this default; the start
// reads it with the command line as default. Nothing writes it.
inline const platform::SettingKey Caption {basExplorer::BrowserApplication, QStringLiteral("Caption"),
                                           basExplorer::BrowserApplication};
// The custom icon file of the frame and the tray: taken when it names an existing file (the
// window-icon routine reads it by its application). Nothing writes it.
inline const platform::SettingKey Icon {basExplorer::BrowserApplication, QStringLiteral("Icon"), {}};
// The frame's window state, read as a number and rounded: 0 normal, 1 minimised (restored as
// normal), 2 maximised.
inline const platform::SettingKey WindowState {basExplorer::BrowserApplication, QStringLiteral("WindowState"),
                                               QStringLiteral("0")};
// The frame's outer position and size in twips, stored in normal state only. A missing one reads as
// the window's own, known only when it is read; the twips conversions are the window layout's.
inline const platform::SettingKey Left {basExplorer::BrowserApplication, QStringLiteral("Left"), {}};
inline const platform::SettingKey Top {basExplorer::BrowserApplication, QStringLiteral("Top"), {}};
inline const platform::SettingKey Width {basExplorer::BrowserApplication, QStringLiteral("Width"), {}};
inline const platform::SettingKey Height {basExplorer::BrowserApplication, QStringLiteral("Height"), {}};

// Keys shared with the launcher.

// The command bars' theme number (1 Blue, 2 Black, 3 Aqua, 4 a custom skin), read as a 32-bit whole
// number (basExplorer::ToLong: a text that is no number is an error); written as decimal text.
inline const platform::SettingKey ActualStyle {basExplorer::SharedApplication, QStringLiteral("ActualStyle"),
                                               QStringLiteral("1")};
// The custom skin file; empty: none, and a theme number 4 falls back to 1.
inline const platform::SettingKey CustomStyle {basExplorer::SharedApplication, QStringLiteral("CustomStyle"), {}};

} // namespace browser::BrowserSettings
