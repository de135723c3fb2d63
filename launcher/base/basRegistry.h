#pragma once

#include "common/platform/store/Registry.h"

#include <QString>
#include <QVariant>

namespace launcher::basRegistry {

// Opens the key, reads one value, closes the key: a text, a 32-bit number, or empty.
QVariant QueryValue(platform::HKEY root, const QString &keyPath, const QString &valueName);
// Reads one value of an open key; 0 on success, else the failing call's code (-1: a type not read).
long QueryValueEx(platform::HKEY key, const QString &valueName, QVariant &value);

} // namespace launcher::basRegistry
