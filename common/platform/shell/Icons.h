#pragma once

#include <QIcon>
#include <QString>

namespace platform {

// The shell's icon extraction: the icon at an index of a file, decided by the file's content, not
// its name. A PE image (.exe, .dll) holds one icon per icon group, counted from 0; an .ico file or
// any other image Qt reads is one icon (all its sizes), at index 0. A missing, unreadable or
// malformed file, a file larger than MaxIconSourceSize, or an index the file does not have gives a
// null icon. Needs a QGuiApplication (the icon's pictures are pixmaps).
QIcon ExtractIcon(const QString &file, int index);

// Files larger than this are not read.
constexpr qint64 MaxIconSourceSize = 64 * 1024 * 1024;

} // namespace platform
