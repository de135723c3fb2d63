#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The content of a small file that the programs read whole (settings, the sites file, desktop
// files). Only a regular file is read, and only up to a size limit: a FIFO planted at the path
// would block the reader, a device such as /dev/zero would grow it without end.
struct RegularFileContent
{
    enum Status {
        Read, // `bytes` holds the whole file
        Missing, // nothing at the path (or a folder on the way is missing)
        Refused, // something is there but cannot be read; `problem` says what is wrong
    };
    Status status = Missing;
    QByteArray bytes;
    QString problem;
};

// Never blocks on a special file and never reads more than maxBytes + 1 bytes.
RegularFileContent ReadRegularFile(const QString &path, qint64 maxBytes);

} // namespace platform
