#pragma once

#include <QString>

namespace platform {

// One key of a program's settings table: the application it is stored under (section "Settings")
// and what a missing value reads as. Programs list their keys once and read and write through them,
// so no call site spells a key or a default.
struct SettingKey
{
    QString application;
    QString key;
    QString defaultValue;

    QString read() const;
    // For a default that is known only at run time (a path beside the program, the command line).
    QString read(const QString &runtimeDefault) const;
    // A failure is a basic::RuntimeError.
    void write(const QString &text) const;
};

inline const QString SettingsSectionName = QStringLiteral("Settings");

} // namespace platform
