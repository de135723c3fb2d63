// Feeds arbitrary bytes to the PE icon reader as the first and the second icon group. Besides the
// sanitizers' checks, every ICO file it rebuilds must be whole: each picture inside the file.
#include "common/platform/shell/Icons.h"
#include "common/platform/shell/PeIconReader.h"

#include <QtEndian>

#include <cstdint>
#include <cstdlib>

namespace {

void checkIcoFile(const QByteArray &ico)
{
    if (ico.isEmpty())
        return;
    if (ico.size() < 6 || ico.size() > platform::pe::MaxIconFileSize)
        std::abort();
    const int count = qFromLittleEndian<quint16>(ico.constData() + 4);
    if (count == 0 || ico.size() < 6 + 16 * count)
        std::abort();
    for (int i = 0; i < count; ++i) {
        const char *entry = ico.constData() + 6 + 16 * i;
        const qint64 size = qFromLittleEndian<quint32>(entry + 8);
        const qint64 offset = qFromLittleEndian<quint32>(entry + 12);
        if (size == 0 || offset + size > ico.size())
            std::abort();
    }
    // What the icon extraction then chooses to decode from it lies inside it.
    for (const platform::IcoPicture &picture : platform::ChooseIcoPictures(ico)) {
        if (picture.offset + picture.size > ico.size())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // No copy: a read past the input is a read past libFuzzer's buffer, which ASan reports.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    for (int index : {0, 1})
        checkIcoFile(platform::pe::IconFileFromGroup(bytes, index));
    return 0;
}
