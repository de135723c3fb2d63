// The cache entry header reader: any bytes as the first file of an entry. An address comes only from
// a whole key within the bytes, is printable, starts with http:// or https:// and ends the key; the
// folder listing, which reads the file in bounded pieces, finds the same address as the bytes give.
#include "common/webcache/CacheEntryHeader.h"
#include "common/webcache/CacheFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {

const QString &entryFolder()
{
    static const QString folder = [] {
        const QString path = QDir::tempPath() + QStringLiteral("/fuzz_cache_entry-")
                             + QString::number(QCoreApplication::applicationPid());
        QDir().mkpath(path);
        return path;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<QString> address = webcache::ReadEntryAddress(bytes);
    if (address) {
        const std::optional<qsizetype> keyEnd = webcache::EntryKeyEnd(bytes);
        if (!keyEnd || *keyEnd > bytes.size() || *keyEnd - webcache::EntryHeaderSize > webcache::MaxKeyLength)
            std::abort();
        if (!address->startsWith(QLatin1String("http://")) && !address->startsWith(QLatin1String("https://")))
            std::abort();
        const QByteArray latin1 = address->toLatin1();
        if (!bytes.first(*keyEnd).endsWith(latin1))
            std::abort();
        for (const char c : latin1) {
            if (uchar(c) < 0x20 || uchar(c) > 0x7e || c == ' ')
                std::abort();
        }
    }

    QFile file(entryFolder() + QStringLiteral("/0123456789abcdef_0"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(bytes.data(), bytes.size()) != bytes.size())
        return 0;
    file.close();
    const QList<webcache::CacheEntry> entries = webcache::ListEntries(entryFolder());
    if (entries.size() != (address ? 1 : 0) || (address && entries.first().address != *address))
        std::abort();
    return 0;
}
