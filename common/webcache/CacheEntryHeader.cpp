/*
 * Reads the address out of the header of an engine cache entry file. ReadEntryAddress lets
 * EntryKeyEnd check the magic, version and key length. It then checks that the whole key lies
 * within the given bytes and is printable, and passes it to AddressOfKey. AddressOfKey takes the
 * key's last space-separated part and strips its leading digit and slash prefixes. Each step
 * returns nothing at the first check that fails.
 */
#include "common/webcache/CacheEntryHeader.h"

#include <QtEndian>

namespace webcache {
namespace {

constexpr quint64 EntryMagic = 0xfcfb6d1ba7725c30ULL;

quint32 word32At(QByteArrayView bytes, qsizetype offset)
{
    // The caller must keep offset + 4 within the bytes; EntryKeyEnd does so by first requiring
    // EntryHeaderSize bytes.
    return qFromLittleEndian<quint32>(bytes.data() + offset);
}

bool isPrintableAscii(QByteArrayView text)
{
    for (const char c : text) {
        if (uchar(c) < 0x20 || uchar(c) > 0x7e)
            return false;
    }
    return true;
}

bool isPrefixCharacter(char c)
{
    return (c >= '0' && c <= '9') || c == '/';
}

} // namespace

std::optional<qsizetype> EntryKeyEnd(QByteArrayView bytes)
{
    if (bytes.size() < EntryHeaderSize)
        return std::nullopt;
    if (qFromLittleEndian<quint64>(bytes.data()) != EntryMagic || word32At(bytes, 8) != EntryVersion)
        return std::nullopt;
    const quint32 keyLength = word32At(bytes, 12);
    if (keyLength == 0 || keyLength > MaxKeyLength)
        return std::nullopt;
    // For example, a key length of 20 gives 44: the 24 header bytes plus the key.
    return EntryHeaderSize + qsizetype(keyLength);
}

std::optional<QString> AddressOfKey(QByteArrayView key)
{
    // Without a space lastIndexOf gives -1, so the slice below starts at 0 and takes the whole
    // key.
    const qsizetype space = key.lastIndexOf(' ');
    const QByteArrayView last = key.sliced(space + 1);
    qsizetype start = 0;
    while (start < last.size() && isPrefixCharacter(last[start]))
        ++start;
    const QByteArrayView address = last.sliced(start);
    if (!address.startsWith("http://") && !address.startsWith("https://"))
        return std::nullopt;
    return QString::fromLatin1(address);
}

std::optional<QString> ReadEntryAddress(QByteArrayView bytes)
{
    const std::optional<qsizetype> keyEnd = EntryKeyEnd(bytes);
    // The key's end may lie past the bytes read, so a short read gives nothing.
    if (!keyEnd || *keyEnd > bytes.size())
        return std::nullopt;
    const QByteArrayView key = bytes.sliced(EntryHeaderSize, *keyEnd - EntryHeaderSize);
    if (!isPrintableAscii(key))
        return std::nullopt;
    return AddressOfKey(key);
}

} // namespace webcache
