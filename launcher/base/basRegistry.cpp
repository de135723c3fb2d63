/*
 * Reads single registry values into a QVariant. QueryValue opens the key, hands it to QueryValueEx
 * and closes it again. QueryValueEx first asks for the value's type and size, then reads the data
 * only for text and 32-bit number types.
 */
#include "launcher/base/basRegistry.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"

namespace launcher::basRegistry {

QVariant QueryValue(platform::HKEY root, const QString &keyPath, const QString &valueName)
{
    QVariant value;
    try {
        platform::HKEY key = 0;
        // The results are not looked at: a failed open leaves the handle 0 and the read fails.
        platform::RegOpenKeyEx(root, keyPath, 0, platform::KEY_ALL_SPECIFIC, &key);
        QueryValueEx(key, valueName, value);
        platform::RegCloseKey(key);
    } catch (const basic::RuntimeError &error) {
        // A RuntimeError from the registry calls is shown in a stop box, and the caller gets an
        // empty QVariant, as for a missing value.
        gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in QueryValue()"));
        return {};
    }
    return value;
}

long QueryValueEx(platform::HKEY key, const QString &valueName, QVariant &value)
{
    int type = 0;
    std::uint32_t size = 0;
    // With no buffer, this call returns only the type and the size needed.
    long result = platform::RegQueryValueEx(key, valueName, &type, nullptr, &size);
    if (result != platform::ERROR_SUCCESS)
        return result;
    QVariant data;
    switch (type) {
    case platform::REG_SZ:
        result = platform::RegQueryValueEx(key, valueName, &type, &data, &size);
        value = result == platform::ERROR_SUCCESS ? QVariant(data.toString()) : QVariant();
        return result;
    case platform::REG_DWORD:
        result = platform::RegQueryValueEx(key, valueName, &type, &data, &size);
        // Unlike the text case, a failed number read leaves value as the caller passed it.
        if (result == platform::ERROR_SUCCESS)
            value = QVariant(data.toUInt());
        return result;
    default:
        // Any other type empties value and returns -1.
        value = QVariant();
        return -1;
    }
}

} // namespace launcher::basRegistry
