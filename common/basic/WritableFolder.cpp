#include "common/basic/WritableFolder.h"

#include "common/basic/ProgramFolder.h"
#include "common/basic/ResourcePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace basic {

bool FolderIsWritable(const QString &folder)
{
    // access() asks the kernel, which knows about read-only mounts and the process's rights;
    // the folder must also be enterable to create anything in it.
    const QByteArray path = QFile::encodeName(folder);
    return !path.isEmpty() && QFileInfo(folder).isDir() && ::access(path.constData(), W_OK | X_OK) == 0;
}

QString ChooseWritableFolder(const QString &programFolder, const QString &userFolder, bool installed,
                             const WritableCheck &isWritable)
{
    // A prefix the user may write to (~/.local) is no place for pictures and lists.
    if (installed)
        return userFolder;
    return isWritable(programFolder) ? programFolder : userFolder;
}

bool RunsInstalled()
{
    return QFileInfo(InstalledDataFolder()).isDir();
}

QString UserDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tarvel");
}

QString UserPicturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) + QStringLiteral("/Tarvel");
}

QString WritableDataFolder()
{
    const QString program = ProgramFolder();
    const QString folder = ChooseWritableFolder(program, UserDataFolder(), RunsInstalled());
    if (folder != program)
        QDir().mkpath(folder);
    return folder;
}

QString WritablePicturesFolder()
{
    return ChooseWritableFolder(ProgramFolder(), UserPicturesFolder(), RunsInstalled());
}

} // namespace basic
