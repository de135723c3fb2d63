#include "common/platform/shell/Icons.h"

#include "common/platform/shell/PeIconReader.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QtEndian>

#include <algorithm>

namespace platform {
namespace {

constexpr qint64 IcoHeaderSize = 6;
constexpr qint64 IcoEntrySize = 16;
constexpr qint64 BitmapInfoHeaderSize = 40;
const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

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

quint16 u16(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// The picture's size from its own header, which is what a decoder goes by (the directory may say
// anything); false when the bytes are neither a PNG nor a bitmap with a sane size.
bool measure(const QByteArray &ico, IcoPicture &picture)
{
    const char *data = ico.constData() + picture.offset;
    if (picture.size >= 24 && QByteArrayView(data, 8) == PngSignature && QByteArrayView(data + 12, 4) == "IHDR") {
        const quint32 width = qFromBigEndian<quint32>(data + 16);
        const quint32 height = qFromBigEndian<quint32>(data + 20);
        if (width == 0 || height == 0 || width > quint32(MaxIconPixels) || height > quint32(MaxIconPixels))
            return false;
        picture.png = true;
        picture.width = int(width);
        picture.height = int(height);
        return true;
    }
    if (picture.size < BitmapInfoHeaderSize || qFromLittleEndian<quint32>(data) < BitmapInfoHeaderSize)
        return false;
    const qint64 width = std::abs(qint64(qFromLittleEndian<qint32>(data + 4)));
    const qint64 height = std::abs(qint64(qFromLittleEndian<qint32>(data + 8))) / 2; // colours and mask
    if (width == 0 || height == 0 || width > MaxIconPixels || height > MaxIconPixels)
        return false;
    picture.width = int(width);
    picture.height = int(height);
    return true;
}

// A one-picture ICO file of a bitmap picture, as Qt's ICO reader takes it.
QByteArray singlePictureIco(const QByteArray &ico, const IcoPicture &picture)
{
    QByteArray out(IcoHeaderSize + IcoEntrySize, '\0');
    char *header = out.data();
    qToLittleEndian<quint16>(1, header + 2);
    qToLittleEndian<quint16>(1, header + 4);
    char *entry = header + IcoHeaderSize;
    entry[0] = char(picture.width >= 256 ? 0 : picture.width);
    entry[1] = char(picture.height >= 256 ? 0 : picture.height);
    qToLittleEndian<quint16>(1, entry + 4);
    qToLittleEndian<quint16>(quint16(picture.bitCount), entry + 6);
    qToLittleEndian<quint32>(quint32(picture.size), entry + 8);
    qToLittleEndian<quint32>(quint32(IcoHeaderSize + IcoEntrySize), entry + 12);
    out.append(ico.constData() + picture.offset, picture.size);
    return out;
}

QImage decode(QByteArray bytes, const QByteArray &format, const QSize &expected)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    // Formats that tell their size before decoding are checked; the ones here all do.
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxIconPixels
        || (expected.isValid() && size != expected))
        return {};
    QImage picture = reader.read();
    return picture.size() == size ? picture : QImage();
}

QIcon iconFromIco(const QByteArray &ico)
{
    QIcon icon;
    for (const IcoPicture &picture : ChooseIcoPictures(ico)) {
        const QSize size(picture.width, picture.height);
        const QImage image = picture.png ? decode(ico.mid(picture.offset, picture.size), "png", size)
                                         : decode(singlePictureIco(ico, picture), "ico", size);
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

bool looksLikeIco(const QByteArray &bytes)
{
    return bytes.size() >= IcoHeaderSize && u16(bytes, 0) == 0 && (u16(bytes, 2) == 1 || u16(bytes, 2) == 2);
}

// An ICO or cursor file: its chosen pictures; any other image: its first picture.
QIcon iconFromImage(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    if (looksLikeIco(bytes))
        return iconFromIco(bytes);
    const QImage picture = decode(bytes, {}, {});
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}

} // namespace

QList<IcoPicture> ChooseIcoPictures(const QByteArray &ico)
{
    if (!looksLikeIco(ico))
        return {};
    const bool cursor = u16(ico, 2) == 2;
    const qint64 count = u16(ico, 4);
    if (count == 0 || ico.size() < IcoHeaderSize + IcoEntrySize * count)
        return {};

    QList<IcoPicture> chosen;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = IcoHeaderSize + IcoEntrySize * i;
        IcoPicture picture;
        // A cursor keeps its hot spot where an icon keeps planes and colour depth.
        picture.bitCount = cursor ? 0 : u16(ico, entry + 6);
        picture.size = u32(ico, entry + 8);
        picture.offset = u32(ico, entry + 12);
        if (picture.size == 0 || picture.offset > ico.size() || picture.size > ico.size() - picture.offset
            || !measure(ico, picture))
            continue;
        // One picture per size: the deepest colours, else the first. Entries that share their bytes
        // are one picture.
        const auto same = std::find_if(chosen.begin(), chosen.end(), [&picture](const IcoPicture &other) {
            return (other.width == picture.width && other.height == picture.height)
                   || (other.offset == picture.offset && other.size == picture.size);
        });
        if (same == chosen.end())
            chosen.append(picture);
        else if (picture.bitCount > same->bitCount && same->width == picture.width && same->height == picture.height)
            *same = picture;
    }
    std::stable_sort(chosen.begin(), chosen.end(), [](const IcoPicture &a, const IcoPicture &b) {
        return qint64(a.width) * a.height > qint64(b.width) * b.height;
    });
    // Largest first, as long as the pixels last.
    QList<IcoPicture> withinBudget;
    qint64 pixels = 0;
    for (const IcoPicture &picture : chosen) {
        const qint64 area = qint64(picture.width) * picture.height;
        if (pixels + area > MaxIconPixels)
            continue;
        pixels += area;
        withinBudget.append(picture);
    }
    return withinBudget;
}

QIcon ExtractIcon(const QString &file, int index)
{
    if (index < 0)
        return {};
    const QByteArray bytes = readSource(file);
    if (pe::HasDosSignature(bytes))
        return iconFromIco(pe::IconFileFromGroup(bytes, index));
    if (index != 0)
        return {};
    return iconFromImage(bytes);
}

} // namespace platform
