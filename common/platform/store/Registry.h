#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>

namespace platform {

// A read-only stand-in for the registry calls the programs make. The classes root holds one key,
// "htmlfile\shell\open\command", whose default value is the desktop's default web browser as
// "\"<absolute program path>\" <switches>" (from the XDG mimeapps.list and the handler's .desktop
// file). Every other key is missing.

using HKEY = std::uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_INVALID_HANDLE = 6;
constexpr long ERROR_MORE_DATA = 234;
constexpr int REG_SZ = 1;
constexpr int REG_EXPAND_SZ = 2;
constexpr int REG_BINARY = 3;
constexpr int REG_DWORD = 4;
constexpr std::uint32_t KEY_ALL_SPECIFIC = 0x3F;

long RegOpenKeyEx(HKEY root, const QString &subKey, std::uint32_t options, std::uint32_t access, HKEY *result);
// Type and data of a value. With data null, only the type and size in bytes are given.
long RegQueryValueEx(HKEY key, const QString &valueName, int *type, QVariant *data, std::uint32_t *size);
long RegCloseKey(HKEY key);

// The default web browser's command as the key's value holds it, or empty when none is found.
QString DefaultBrowserCommand();

} // namespace platform
