/*
 * Turns stored setting texts into launcher values: the play-list path, falling back to
 * PlayList.txt in the writable data folder, and four switches, each read by its own rule.
 */
#include "launcher/base/LauncherSettings.h"

#include "common/basic/WritableFolder.h"
#include "common/platform/store/Settings.h"

#include <cmath>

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

bool PrestartSwitch()
{
    return platform::ReadAsNumber(Prestart.read()) != 0;
}

bool InternetExplorerSwitch()
{
    // The number is rounded to the nearest whole value first, so 1.4 counts as on while 2 counts
    // as off.
    return std::nearbyint(platform::ReadAsNumber(IE.read())) == 1;
}

} // namespace launcher::LauncherSettings
