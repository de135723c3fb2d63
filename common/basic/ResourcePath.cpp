#include "common/basic/ResourcePath.h"

#include "common/basic/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace basic {

QString InstalledDataFolder()
{
    // Relative, so that an installation moved to another prefix still finds its data.
    return QDir::cleanPath(ProgramFolder() + QStringLiteral("/" TARVEL_DATA_FROM_PROGRAM));
}

QString ResourcePath(const QString &name)
{
    const QString beside = ProgramFolder() + QLatin1Char('/') + name;
    if (QFileInfo::exists(beside))
        return beside;
    const QString installed = InstalledDataFolder() + QLatin1Char('/') + name;
    return QFileInfo::exists(installed) ? installed : beside;
}

} // namespace basic
