#pragma once

#include "common/platform/store/SettingKey.h"

// The launcher's lasting choices: application "Tarvel Explorer Standard", section "Settings". Every
// key the launcher reads or writes is listed here with its default; the reading rules beside them.
namespace launcher::LauncherSettings {

inline const QString Application = QStringLiteral("Tarvel Explorer Standard");

inline const platform::SettingKey Caption {Application, QStringLiteral("Caption"), Application};
// A full path of an icon or program file, or empty. Read through LoadIconSetting by the hub.
inline const platform::SettingKey Icon {Application, QStringLiteral("Icon"), QString()};
inline const platform::SettingKey Music {Application, QStringLiteral("Music"), QStringLiteral("0")};
inline const platform::SettingKey Random {Application, QStringLiteral("Random"), QStringLiteral("True")};
// Its default, the program folder's "PlayList.txt", is known at run time: see DefaultPlayListPath.
inline const platform::SettingKey LastPlayList {Application, QStringLiteral("LastPlayList"), QString()};
inline const platform::SettingKey Loading {Application, QStringLiteral("Loading"), QStringLiteral("0")};
inline const platform::SettingKey Remember {Application, QStringLiteral("Remember"), QStringLiteral("0")};
inline const platform::SettingKey IE {Application, QStringLiteral("IE"), QStringLiteral("0")};
inline const platform::SettingKey AccountName {Application, QStringLiteral("AccountName"), QString()};
// "1": the game browser starts, unseen, while the login window is open, so that the first login is
// as quick as a later one; "0" (for a machine short of memory): it starts at the login.
inline const platform::SettingKey Prestart {Application, QStringLiteral("Prestart"), QStringLiteral("1")};

QString DefaultPlayListPath();
QString PlayListPath();
// "Music" read as a number: the player wants music at start when it is not 0.
bool MusicSwitch();
// "Random" read as a truth value; a text that is neither is a RuntimeError.
bool RandomSwitch();
// "Prestart" read as a number: on unless it is 0 (a text that is no number reads as 0).
bool PrestartSwitch();
// "IE" read as the "Use Internet Explorer" box does: on only when ticked (1).
bool InternetExplorerSwitch();

} // namespace launcher::LauncherSettings
