#include "launcher/base/LauncherSettings.h"

#include "common/basic/WritableFolder.h"
#include "common/platform/store/Settings.h"

namespace launcher::LauncherSettings {

QString DefaultPlayListPath()
{
    return basic::WritableDataFolder() + QStringLiteral("/PlayList.txt");
}

QString PlayListPath()
{
    return LastPlayList.read(DefaultPlayListPath());
}

bool MusicSwitch()
{
    return platform::ReadAsNumber(Music.read()) != 0;
}

bool RandomSwitch()
{
    return platform::ReadAsTruthValue(Random.read());
}

} // namespace launcher::LauncherSettings
