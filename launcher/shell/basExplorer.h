#pragma once

#include <QString>

// Program-wide values of the launcher: set at start, kept for the whole process, never saved.
namespace launcher::basExplorer {

// The screenshot and "Browse" folder: the program folder, or the first line of debug.txt.
inline QString InstallPath;
// Requests are written to logged.log while this is on.
inline bool DebugMode = false;
// Keeps the safe-mode question from being asked.
inline bool SafeMode = false;
// The caption in effect (setting "Caption").
inline QString CaptionText;
// The existing custom icon file, or empty.
inline QString IconPath;

// The launcher's application name in the settings store.
inline const QString SettingsApplication = QStringLiteral("Tarvel Explorer Standard");
inline const QString SettingsSection = QStringLiteral("Settings");

} // namespace launcher::basExplorer
