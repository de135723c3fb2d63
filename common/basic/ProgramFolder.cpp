#include "common/basic/ProgramFolder.h"

#include <QCoreApplication>

namespace platform {

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace platform
