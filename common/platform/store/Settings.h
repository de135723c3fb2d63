#pragma once

#include <QString>

namespace platform {

// The per-user settings store: application -> section -> key -> text, one INI file per application
// in $XDG_CONFIG_HOME/tarvel/. Both programs see the same files. Every write reaches the disk before
// it returns (a crash right after a write must find it there).

// The stored text, or the default when the value does not exist (or the file cannot be read).
QString ReadSetting(const QString &application, const QString &section, const QString &key,
                    const QString &defaultValue = {});
// Stores the text, creating the file, section and key as needed. A failure is a RuntimeError.
void WriteSetting(const QString &application, const QString &section, const QString &key, const QString &text);

// The file that holds an application's settings.
QString SettingsFilePath(const QString &application);

// "Read as a number": the leading decimal number of the text (blanks before it skipped, a sign and a
// fraction allowed), 0 when the text does not begin with one.
double ReadAsNumber(const QString &text);
// "Read as a truth value": "True"/"False" in any letter case, or a number (0 false, else true).
// Anything else throws RuntimeError 13 (Type mismatch).
bool ReadAsTruthValue(const QString &text);

} // namespace platform
