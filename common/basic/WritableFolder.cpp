#include "common/basic/WritableFolder.h"

#include "common/basic/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace platform {

bool FolderIsWritable(const QString &folder)
{
    // access() asks the kernel, which knows about read-only mounts and the process's rights;
    // the folder must also be enterable to create anything in it.
    const QByteArray path = QFile::encodeName(folder);
    return !path.isEmpty() && QFileInfo(folder).isDir() && ::access(path.constData(), W_OK | X_OK) == 0;
}

QString ChooseWritableFolder(const QString &programFolder, const QString &userFolder, const WritableCheck &isWritable)
{
    return isWritable(programFolder) ? programFolder : userFolder;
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
    const QString folder = ChooseWritableFolder(program, UserDataFolder());
    if (folder != program)
        QDir().mkpath(folder);
    return folder;
}

QString WritablePicturesFolder()
{
    return ChooseWritableFolder(ProgramFolder(), UserPicturesFolder());
}

} // namespace platform
