/*
 * Each call passes the key's application and name to ReadSetting or WriteSetting under
 * SettingsSectionName; the two reads differ only in the default a missing value gets.
 */
#include "common/platform/store/SettingKey.h"

#include "common/platform/store/Settings.h"

namespace platform {

QString SettingKey::read() const
{
    return ReadSetting(application, SettingsSectionName, key, defaultValue);
}

QString SettingKey::read(const QString &runtimeDefault) const
{
    return ReadSetting(application, SettingsSectionName, key, runtimeDefault);
}

void SettingKey::write(const QString &text) const
{
    WriteSetting(application, SettingsSectionName, key, text);
}

} // namespace platform
