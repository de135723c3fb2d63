#pragma once

#include <QByteArray>

namespace platform::pe {

// Icons inside PE images (.exe, .dll; PE32 and PE32+). Only the resource tree is read: the DOS
// header, the PE headers, the section table, and the RT_GROUP_ICON (14) and RT_ICON (3) resources.
// Every offset, size, count and RVA is checked against the bytes given; malformed input gives an
// empty result, never a read outside the bytes. The functions are pure, for the fuzzer's sake.

// The largest ICO file rebuilt from one icon group.
constexpr qsizetype MaxIconFileSize = 64 * 1024 * 1024;

// True when the bytes begin as a PE image does ("MZ", the DOS header's signature).
bool HasDosSignature(const QByteArray &bytes);

// An ICO file rebuilt in memory from the index-th icon group (in resource directory order: named
// groups first, then numbered ones, as the linker sorted them) and the RT_ICON images it lists.
// Images the group names but the file lacks are left out. Empty when the bytes are not a
// well-formed PE image, there is no such group, or none of its images can be read.
QByteArray IconFileFromGroup(const QByteArray &image, int index);

} // namespace platform::pe
