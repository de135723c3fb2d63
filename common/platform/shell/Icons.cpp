#include "common/platform/shell/Icons.h"

#include "common/platform/shell/PeIconReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace platform {
namespace {

// The whole file, or nothing when it is not a regular file, cannot be read or is too large.
QByteArray readSource(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(MaxIconSourceSize + 1);
    if (bytes.size() > MaxIconSourceSize)
        return {};
    return bytes;
}

// Every picture of an ICO (or cursor) file; the first picture of any other image.
QIcon iconFromImage(QByteArray bytes, const QByteArray &format = {})
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const bool allPictures = reader.format() == "ico";
    const int count = allPictures ? std::max(reader.imageCount(), 1) : 1;
    QIcon icon;
    for (int i = 0; i < count; ++i) {
        if (allPictures && !reader.jumpToImage(i))
            break;
        const QImage picture = reader.read();
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

} // namespace

QIcon ExtractIcon(const QString &file, int index)
{
    if (index < 0)
        return {};
    const QByteArray bytes = readSource(file);
    if (pe::HasDosSignature(bytes))
        return iconFromImage(pe::IconFileFromGroup(bytes, index), "ico");
    if (index != 0)
        return {};
    return iconFromImage(bytes);
}

} // namespace platform
