#pragma once

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>

namespace platform {

// The shell's icon extraction: the icon at an index of a file, decided by the file's content, not
// its name. A PE image (.exe, .dll) holds one icon per icon group, counted from 0; an .ico file or
// any other image Qt reads is one icon, at index 0. A missing, unreadable or malformed file, a file
// larger than MaxIconSourceSize, or an index the file does not have gives a null icon. Needs a
// QGuiApplication (the icon's pictures are pixmaps).
//
// Pictures are chosen from the file's directory and their own headers before anything is decoded:
// one picture per size (the deepest colours), none larger than MaxIconPixels, and no more pixels
// than that in all, so that a small file cannot make the program decode a huge picture many times.
QIcon ExtractIcon(const QString &file, int index);

// Files larger than this are not read.
constexpr qint64 MaxIconSourceSize = 64 * 1024 * 1024;
// The pixels decoded for one icon, all its pictures together.
constexpr qint64 MaxIconPixels = 1024 * 1024;

// One picture of an ICO (or cursor) file: where its bytes are, and its size as its own header
// (PNG or bitmap) gives it.
struct IcoPicture
{
    qint64 offset = 0;
    qint64 size = 0;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    bool png = false;
};

// The pictures of an ICO file that ExtractIcon decodes, largest first: every entry checked against
// the bytes, one per size, within MaxIconPixels in all. Empty for anything that is not an ICO or
// cursor file. Pure, for the fuzzer's sake.
QList<IcoPicture> ChooseIcoPictures(const QByteArray &ico);

} // namespace platform
