#pragma once

#include <QString>

#include <functional>

namespace platform {

// The per-user settings store: application -> section -> key -> text, one INI file per application
// in $XDG_CONFIG_HOME/tarvel/. Both programs see the same files. Every write reaches the disk before
// it returns (a crash right after a write must find it there). A write changes the line of its key
// (or adds one) and leaves every other byte of the file as it was.
//
// A file that is there but cannot be read (no permission, not a regular file, larger than
// MaxSettingsFileSize, a read error) is never written: for the rest of the run its application's
// settings live in memory only, starting from the defaults, and the store says once what is wrong
// with that file through the settings reporter.

// Settings files are small; a larger one is not ours and is not read.
constexpr qint64 MaxSettingsFileSize = 16 * 1024 * 1024;

// The stored text, or the default when the value does not exist (or the file cannot be read).
QString ReadSetting(const QString &application, const QString &section, const QString &key,
                    const QString &defaultValue = {});
// Stores the text, creating the file, section and key as needed. A failure to write is a
// basic::RuntimeError; a file that cannot be read is left alone and the text is kept in memory instead.
void WriteSetting(const QString &application, const QString &section, const QString &key, const QString &text);

// Tells the user about a settings file that cannot be used, with the whole text of the message.
using SettingsReporter = std::function<void(const QString &prompt)>;
// The title of that message when it is shown as a box.
inline const QString SettingsProblemTitle = QStringLiteral("Settings not loaded");
// Programs set their message routine here; problems found before that wait for it and are told at
// once. Until then each is also written to the error output. Returns the previous reporter.
SettingsReporter SetSettingsReporter(SettingsReporter reporter);
// Forgets which files were refused in this run (for tests: the next read looks at the disk again).
void ResetSettingsProblems();

// The file that holds an application's settings.
QString SettingsFilePath(const QString &application);

// "Read as a number": the leading decimal number of the text (blanks before it skipped, a sign and a
// fraction allowed), 0 when the text does not begin with one.
double ReadAsNumber(const QString &text);
// "Read as a truth value": "True"/"False" in any letter case, or a number (0 false, else true).
// Anything else throws basic::RuntimeError 13 (Type mismatch).
bool ReadAsTruthValue(const QString &text);

} // namespace platform
