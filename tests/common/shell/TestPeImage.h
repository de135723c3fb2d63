/*
 * Builds by hand a PE image, PE32 or PE32+, with a single .rsrc section whose resource tree leads
 * from an icon-group entry to one icon picture. It also records the file offsets of the fields
 * that tests overwrite. MakeTestPeImage fills both the bytes and those offsets. A test then calls
 * put16 or put32 to change one little-endian field in place before passing the bytes to a reader.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

// A minimal PE image written byte by byte, so that tests can break one field of it at a known place:
// headers, one .rsrc section, and a resource tree with one icon group (id 1) listing one icon (id 1).
struct TestPeImage
{
    QByteArray bytes;
    // File offsets of the fields the tests break.
    qint64 optionalHeader = 0;
    qint64 directoryCount = 0;
    qint64 sectionHeader = 0;
    qint64 rootDirectory = 0;
    qint64 groupTypeEntry = 0;
    qint64 iconDataEntry = 0;
    qint64 groupData = 0;

    // These helpers check no bounds, so at plus the value's width must lie inside bytes.
    void put16(qint64 at, quint16 value) { qToLittleEndian(value, bytes.data() + at); }
    void put32(qint64 at, quint32 value) { qToLittleEndian(value, bytes.data() + at); }
};

// picture: one icon picture (a DIB or a PNG), listed as 16x16, 32 bits.
inline TestPeImage MakeTestPeImage(bool pe32Plus, const QByteArray &picture)
{
    // The section sits at file offset 0x200 but at RVA 0x1000, so every RVA in the tree is 0x1000
    // plus an offset inside the section. The picture's RVA is 0x10b4 and its file offset 0x2b4.
    constexpr quint32 sectionRva = 0x1000;
    constexpr qint64 sectionOffset = 0x200;
    // This high bit in an entry's target marks a subdirectory; without it the target is a data
    // entry.
    constexpr quint32 dir = 0x80000000u;
    // Offsets inside the section.
    constexpr quint32 iconNames = 0x20, groupNames = 0x38, iconLanguages = 0x50, groupLanguages = 0x68;
    constexpr quint32 iconData = 0x80, groupDataEntry = 0x90, group = 0xa0, pictureAt = 0xb4;

    TestPeImage pe;
    const quint32 sectionSize = pictureAt + quint32(picture.size());
    // The file ends exactly where the picture ends, so cutting off even one byte loses part of the
    // picture.
    pe.bytes = QByteArray(sectionOffset + sectionSize, '\0');
    pe.bytes[0] = 'M';
    pe.bytes[1] = 'Z';
    // The word at 0x3c gives the offset of the "PE\0\0" signature, here 0x40; the COFF header
    // follows at 0x44.
    pe.put32(0x3c, 0x40);
    pe.bytes.replace(0x40, 4, QByteArray("PE\0\0", 4));
    const qint64 coff = 0x44;
    // 224 is 96 bytes of fixed fields plus 16 data directories of 8 bytes each; PE32+ fixed fields
    // take 112, giving 240.
    const quint16 optionalSize = pe32Plus ? 240 : 224;
    pe.put16(coff, pe32Plus ? 0x8664 : 0x014c);
    pe.put16(coff + 2, 1);
    pe.put16(coff + 16, optionalSize);
    pe.put16(coff + 18, 0x2102);
    pe.optionalHeader = coff + 20;
    pe.put16(pe.optionalHeader, pe32Plus ? 0x020b : 0x010b);
    // The directory count is the 4 bytes just before the data directories, and the resource
    // directory is entry 2, at 2 × 8 bytes in.
    const qint64 directories = pe.optionalHeader + (pe32Plus ? 112 : 96);
    pe.directoryCount = directories - 4;
    pe.put32(pe.directoryCount, 16);
    pe.put32(directories + 2 * 8, sectionRva);
    pe.put32(directories + 2 * 8 + 4, sectionSize);

    // The section table follows the optional header at the size the COFF header declares. Virtual
    // size, RVA, raw size and raw offset sit at +8, +12, +16 and +20.
    pe.sectionHeader = pe.optionalHeader + optionalSize;
    pe.bytes.replace(pe.sectionHeader, 5, ".rsrc");
    pe.put32(pe.sectionHeader + 8, sectionSize);
    pe.put32(pe.sectionHeader + 12, sectionRva);
    pe.put32(pe.sectionHeader + 16, sectionSize);
    pe.put32(pe.sectionHeader + 20, sectionOffset);

    // Writes a directory with one numbered entry: +14 is the count of numbered entries, and at +16
    // come the id and then the target.
    const auto directory = [&pe](qint64 at, quint32 id, quint32 target) {
        pe.put16(at + 14, 1);
        pe.put32(at + 16, id);
        pe.put32(at + 20, target);
    };
    pe.rootDirectory = sectionOffset;
    // The root has two numbered entries: type 3, leading to the picture, at root+16, and type 14,
    // the group, at root+24.
    pe.put16(pe.rootDirectory + 14, 2);
    pe.put32(pe.rootDirectory + 16, 3);
    pe.put32(pe.rootDirectory + 20, dir | iconNames);
    pe.groupTypeEntry = pe.rootDirectory + 24;
    pe.put32(pe.groupTypeEntry, 14);
    pe.put32(pe.groupTypeEntry + 4, dir | groupNames);
    directory(sectionOffset + iconNames, 1, dir | iconLanguages);
    directory(sectionOffset + groupNames, 1, dir | groupLanguages);
    // The language level points at data entries 16 bytes apart, each holding an RVA and a size.
    directory(sectionOffset + iconLanguages, 0x409, iconData);
    directory(sectionOffset + groupLanguages, 0x409, groupDataEntry);
    pe.iconDataEntry = sectionOffset + iconData;
    pe.put32(pe.iconDataEntry, sectionRva + pictureAt);
    pe.put32(pe.iconDataEntry + 4, quint32(picture.size()));
    pe.put32(sectionOffset + groupDataEntry, sectionRva + group);
    // 20 bytes: a 6-byte group header and one 14-byte picture entry.
    pe.put32(sectionOffset + groupDataEntry + 4, 20);

    pe.groupData = sectionOffset + group;
    // The group header holds type 1 and one picture. Its entry gives 16x16, one plane, 32 bits,
    // the picture's byte count and, at +18, icon id 1, the id the icon directory names.
    pe.put16(pe.groupData + 2, 1);
    pe.put16(pe.groupData + 4, 1);
    pe.bytes[pe.groupData + 6] = 16;
    pe.bytes[pe.groupData + 7] = 16;
    pe.put16(pe.groupData + 10, 1);
    pe.put16(pe.groupData + 12, 32);
    pe.put32(pe.groupData + 14, quint32(picture.size()));
    pe.put16(pe.groupData + 18, 1);
    pe.bytes.replace(sectionOffset + pictureAt, picture.size(), picture);
    return pe;
}
