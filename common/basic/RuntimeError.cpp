/*
 * Formats a RuntimeError as report text, with or without the number of the step where it occurred.
 */
#include "common/basic/RuntimeError.h"

namespace basic {

QString ErrText(const RuntimeError &error)
{
    return QStringLiteral("Err - ") + QString::number(error.number()) + error.description();
}

QString ErrTextAtLine(const RuntimeError &error, int step)
{
    return QStringLiteral("Err - ") + QString::number(error.number()) + QStringLiteral(" at Line ")
           + QString::number(step) + QStringLiteral("\r\n") + error.description();
}

} // namespace basic
