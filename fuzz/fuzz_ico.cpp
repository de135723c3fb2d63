// Arbitrary bytes as an .ico file: the pictures chosen for decoding lie inside the bytes, one per
// size, within the pixel limit, largest first.
#include "common/platform/shell/Icons.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkChosen(const QByteArray &ico)
{
    const QList<platform::IcoPicture> pictures = platform::ChooseIcoPictures(ico);
    qint64 pixels = 0;
    qint64 previous = platform::MaxIconPixels + 1;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        const platform::IcoPicture &picture = pictures[i];
        check(picture.offset >= 0 && picture.size > 0 && picture.offset + picture.size <= ico.size());
        check(picture.width > 0 && picture.height > 0);
        const qint64 area = qint64(picture.width) * picture.height;
        check(area <= previous);
        previous = area;
        pixels += area;
        for (qsizetype j = 0; j < i; ++j)
            check(pictures[j].width != picture.width || pictures[j].height != picture.height);
    }
    check(pixels <= platform::MaxIconPixels);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // No copy: a read past the input is a read past libFuzzer's buffer, which ASan reports.
    checkChosen(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    return 0;
}
