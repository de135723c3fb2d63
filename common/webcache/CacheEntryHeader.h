#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace webcache {

// The engine keeps each cached answer as an entry of one to three files named after a hash of its
// key: "<16 hex digits>_0" (the answer's headers and body), "_1" and "_s" (further data). The first
// file starts with a header followed by the key:
//   bytes 0-7    magic, 0xfcfb6d1ba7725c30 little-endian
//   bytes 8-11   format version (5)
//   bytes 12-15  key length
//   bytes 16-19  hash of the key
//   bytes 20-23  padding
//   bytes 24-    the key, e.g. "1/0/http://host/page.asp"; a key may carry more parts before the
//                address, separated by spaces ("1/0/_dk_http://site http://site http://host/page").
constexpr qsizetype EntryHeaderSize = 24;
constexpr quint32 EntryVersion = 5;
// Keys are addresses; anything longer is not the engine's and is never read.
constexpr quint32 MaxKeyLength = 64 * 1024;

// The number of bytes from the start of the file that hold the header and the key, or nothing when
// the bytes (at least EntryHeaderSize of them) do not start an entry: wrong magic, another version,
// an empty key or one longer than MaxKeyLength.
std::optional<qsizetype> EntryKeyEnd(QByteArrayView bytes);

// The address that an entry file holds, from its first bytes (at least up to the key's end). Nothing
// for a header that EntryKeyEnd rejects, a key past the end of the bytes, a key that is not printable
// ASCII, or one without an http:// or https:// address.
std::optional<QString> ReadEntryAddress(QByteArrayView bytes);

// The address in a key: its last space-separated part without the leading "<digits>/" prefixes.
std::optional<QString> AddressOfKey(QByteArrayView key);

} // namespace webcache
