/*
 * Asks Qt's application object for the running executable's folder.
 */
#include "common/basic/ProgramFolder.h"

#include <QCoreApplication>

namespace basic {

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace basic
