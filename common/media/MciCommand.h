#pragma once

#include "common/media/MciErrors.h"

#include <QString>
#include <QStringList>

namespace media {

// One command string taken apart: the command word, the device it addresses and the words after it.
// Words are separated by blanks; a word in double quotes may hold blanks and is taken without its
// quotes. The command word and the words after the device are compared without regard to case.
struct MciCommand
{
    MCIERROR error = MCIERR_NO_ERROR; // why the text is no command, else 0
    QString verb; // lower case
    QString device; // as written, without quotes
    bool deviceGiven = false;
    QStringList arguments; // lower case
};

MciCommand ParseMciCommand(const QString &text);

} // namespace media
