#include "common/platform/shell/PeIconReader.h"

#include <QHash>
#include <QList>

#include <optional>

namespace platform::pe {
namespace {

constexpr quint16 RT_ICON = 3;
constexpr quint16 RT_GROUP_ICON = 14;

constexpr quint32 PeSignature = 0x00004550; // "PE\0\0"
constexpr quint16 Pe32Magic = 0x010b;
constexpr quint16 Pe32PlusMagic = 0x020b;
constexpr quint32 ResourceDirectoryIndex = 2;

constexpr qint64 CoffHeaderSize = 20;
constexpr qint64 SectionHeaderSize = 40;
constexpr qint64 DirectoryHeaderSize = 16;
constexpr qint64 DirectoryEntrySize = 8;
constexpr qint64 DataEntrySize = 16;
constexpr qint64 GroupHeaderSize = 6;
constexpr qint64 GroupEntrySize = 14;
constexpr qint64 IcoHeaderSize = 6;
constexpr qint64 IcoEntrySize = 16;

constexpr quint32 HighBit = 0x80000000u;

// Little-endian reads that stay inside the bytes. A read outside them answers 0 and marks the
// reader failed; callers check ok() before they trust what they read.
class LeReader final
{
public:
    explicit LeReader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData())), m_size(bytes.size())
    {
    }

    bool has(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
    }
    qint64 size() const { return m_size; }
    bool ok() const { return m_ok; }

    quint16 u16(qint64 offset)
    {
        return has(offset, 2) ? quint16(m_data[offset] | m_data[offset + 1] << 8) : quint16(fail());
    }
    quint32 u32(qint64 offset)
    {
        if (!has(offset, 4))
            return fail();
        return quint32(m_data[offset]) | quint32(m_data[offset + 1]) << 8 | quint32(m_data[offset + 2]) << 16
               | quint32(m_data[offset + 3]) << 24;
    }
    const char *at(qint64 offset) const { return reinterpret_cast<const char *>(m_data + offset); }

private:
    quint8 fail()
    {
        m_ok = false;
        return 0;
    }

    const uchar *m_data = nullptr;
    qint64 m_size = 0;
    bool m_ok = true;
};

struct Section
{
    quint32 virtualAddress = 0;
    quint32 rawSize = 0;
    quint32 rawOffset = 0;
};

// A stretch of the file.
struct Span
{
    qint64 offset = 0;
    qint64 length = 0;
};

// One entry of a resource directory.
struct DirectoryEntry
{
    quint32 name = 0;
    quint32 target = 0;

    bool isNamed() const { return name & HighBit; }
    quint16 id() const { return quint16(name); }
    bool isDirectory() const { return target & HighBit; }
    quint32 offset() const { return target & ~HighBit; }
};

// The headers and section table of a PE image, and where its resource tree lies in the file.
class PeLayout final
{
public:
    explicit PeLayout(const QByteArray &image) : m_reader(image) { m_valid = parse(); }

    bool isValid() const { return m_valid; }
    LeReader &reader() { return m_reader; }
    const Span &resources() const { return m_resources; }

    // Where the virtual range [rva, rva + length) lies in the file: within one section's raw data,
    // and within the file.
    std::optional<qint64> fileOffset(quint32 rva, qint64 length) const
    {
        for (const Section &section : m_sections) {
            if (rva < section.virtualAddress)
                continue;
            const qint64 into = qint64(rva) - section.virtualAddress;
            if (into >= section.rawSize || length > section.rawSize - into)
                continue;
            const qint64 offset = qint64(section.rawOffset) + into;
            if (m_reader.has(offset, length))
                return offset;
        }
        return std::nullopt;
    }

private:
    bool parse()
    {
        if (m_reader.size() < 0x40 || m_reader.u16(0) != 0x5a4d)
            return false;
        const qint64 pe = m_reader.u32(0x3c);
        if (m_reader.u32(pe) != PeSignature)
            return false;
        const qint64 coff = pe + 4;
        const quint16 sectionCount = m_reader.u16(coff + 2);
        const quint16 optionalSize = m_reader.u16(coff + 16);
        const qint64 optional = coff + CoffHeaderSize;
        const quint16 magic = m_reader.u16(optional);
        qint64 directoryCountAt = 0;
        if (magic == Pe32Magic)
            directoryCountAt = optional + 92;
        else if (magic == Pe32PlusMagic)
            directoryCountAt = optional + 108;
        else
            return false;
        const quint32 directoryCount = m_reader.u32(directoryCountAt);
        const qint64 resourceEntry = directoryCountAt + 4 + ResourceDirectoryIndex * 8;
        // The resource directory's slot must exist and lie inside the optional header.
        if (!m_reader.ok() || directoryCount <= ResourceDirectoryIndex || resourceEntry + 8 > optional + optionalSize)
            return false;
        const quint32 resourceRva = m_reader.u32(resourceEntry);
        if (!m_reader.ok() || resourceRva == 0)
            return false;

        const qint64 table = optional + optionalSize;
        if (!m_reader.has(table, sectionCount * SectionHeaderSize))
            return false;
        m_sections.reserve(sectionCount);
        for (qint64 at = table; at < table + sectionCount * SectionHeaderSize; at += SectionHeaderSize)
            m_sections.append({m_reader.u32(at + 12), m_reader.u32(at + 16), m_reader.u32(at + 20)});
        return locateResources(resourceRva);
    }

    // The resource tree runs from its RVA to the end of the raw data of the section that holds it.
    bool locateResources(quint32 rva)
    {
        for (const Section &section : m_sections) {
            if (rva < section.virtualAddress || qint64(rva) - section.virtualAddress >= section.rawSize)
                continue;
            const qint64 into = qint64(rva) - section.virtualAddress;
            const qint64 offset = qint64(section.rawOffset) + into;
            if (!m_reader.has(offset, DirectoryHeaderSize))
                continue;
            const qint64 length = std::min<qint64>(section.rawSize - into, m_reader.size() - offset);
            m_resources = {offset, length};
            return true;
        }
        return false;
    }

    LeReader m_reader;
    QList<Section> m_sections;
    Span m_resources;
    bool m_valid = false;
};

// Walks the three levels of the resource tree (type, name, language). The depth is fixed, so a
// directory that points back at an ancestor cannot make the walk go round.
class ResourceTree final
{
public:
    explicit ResourceTree(PeLayout &layout) : m_layout(layout), m_reader(layout.reader()) { }

    // The entries of the directory at a tree offset; empty when any of it lies outside the tree.
    QList<DirectoryEntry> directory(quint32 offset) const
    {
        const qint64 at = m_layout.resources().offset + offset;
        if (!inTree(offset, DirectoryHeaderSize))
            return {};
        const qint64 count = qint64(m_reader.u16(at + 12)) + m_reader.u16(at + 14);
        if (!inTree(offset + DirectoryHeaderSize, count * DirectoryEntrySize))
            return {};
        QList<DirectoryEntry> entries;
        entries.reserve(count);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 entry = at + DirectoryHeaderSize + i * DirectoryEntrySize;
            entries.append({m_reader.u32(entry), m_reader.u32(entry + 4)});
        }
        return entries;
    }

    // The numbered subdirectory of a type in the root, if there is one.
    std::optional<quint32> typeDirectory(quint16 type) const
    {
        for (const DirectoryEntry &entry : directory(0)) {
            if (!entry.isNamed() && entry.id() == type && entry.isDirectory())
                return entry.offset();
        }
        return std::nullopt;
    }

    // The data of a name entry: its first language's data entry, mapped into the file.
    std::optional<Span> data(const DirectoryEntry &name) const
    {
        if (!name.isDirectory())
            return std::nullopt;
        const QList<DirectoryEntry> languages = directory(name.offset());
        if (languages.isEmpty() || languages.first().isDirectory())
            return std::nullopt;
        const quint32 dataEntry = languages.first().offset();
        if (!inTree(dataEntry, DataEntrySize))
            return std::nullopt;
        const qint64 at = m_layout.resources().offset + dataEntry;
        const quint32 rva = m_reader.u32(at);
        const quint32 size = m_reader.u32(at + 4);
        const std::optional<qint64> offset = m_layout.fileOffset(rva, size);
        if (!offset)
            return std::nullopt;
        return Span {*offset, size};
    }

private:
    bool inTree(qint64 offset, qint64 length) const
    {
        const qint64 treeLength = m_layout.resources().length;
        return offset >= 0 && length >= 0 && offset <= treeLength && length <= treeLength - offset;
    }

    PeLayout &m_layout;
    LeReader &m_reader;
};

struct IconImage
{
    QByteArray header; // the group entry's first 8 bytes: width, height, colours, reserved, planes, bit count
    Span bytes;
};

// The images an icon group lists, in its order; images it names that the file lacks are left out.
QList<IconImage> groupImages(LeReader &reader, const ResourceTree &tree, const Span &group)
{
    if (group.length < GroupHeaderSize)
        return {};
    const qint64 count = reader.u16(group.offset + 4);
    if (count * GroupEntrySize > group.length - GroupHeaderSize)
        return {};

    QHash<quint16, DirectoryEntry> icons;
    if (const std::optional<quint32> iconType = tree.typeDirectory(RT_ICON)) {
        for (const DirectoryEntry &entry : tree.directory(*iconType)) {
            if (!entry.isNamed() && !icons.contains(entry.id()))
                icons.insert(entry.id(), entry);
        }
    }

    QList<IconImage> images;
    qint64 total = IcoHeaderSize;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = group.offset + GroupHeaderSize + i * GroupEntrySize;
        const auto icon = icons.constFind(reader.u16(entry + 12));
        if (icon == icons.cend())
            continue;
        const std::optional<Span> bytes = tree.data(*icon);
        if (!bytes || bytes->length == 0)
            continue;
        total += IcoEntrySize + bytes->length;
        if (total > MaxIconFileSize)
            return {};
        images.append({QByteArray(reader.at(entry), 8), *bytes});
    }
    return reader.ok() ? images : QList<IconImage> {};
}

void appendLe16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff));
    out.append(char(value >> 8));
}

void appendLe32(QByteArray &out, quint32 value)
{
    appendLe16(out, quint16(value));
    appendLe16(out, quint16(value >> 16));
}

// ICONDIR, one ICONDIRENTRY per image (the group's fields, the real byte count, the offset), then
// the images.
QByteArray icoFile(LeReader &reader, const QList<IconImage> &images)
{
    QByteArray out;
    appendLe16(out, 0);
    appendLe16(out, 1);
    appendLe16(out, quint16(images.size()));
    qint64 offset = IcoHeaderSize + images.size() * IcoEntrySize;
    for (const IconImage &image : images) {
        out.append(image.header);
        appendLe32(out, quint32(image.bytes.length));
        appendLe32(out, quint32(offset));
        offset += image.bytes.length;
    }
    for (const IconImage &image : images)
        out.append(reader.at(image.bytes.offset), image.bytes.length);
    return out;
}

} // namespace

bool HasDosSignature(const QByteArray &bytes)
{
    return bytes.startsWith("MZ");
}

QByteArray IconFileFromGroup(const QByteArray &image, int index)
{
    if (index < 0 || !HasDosSignature(image))
        return {};
    PeLayout layout(image);
    if (!layout.isValid())
        return {};
    const ResourceTree tree(layout);
    const std::optional<quint32> groupType = tree.typeDirectory(RT_GROUP_ICON);
    if (!groupType)
        return {};
    const QList<DirectoryEntry> groups = tree.directory(*groupType);
    if (index >= groups.size())
        return {};
    const std::optional<Span> group = tree.data(groups.at(index));
    if (!group)
        return {};
    const QList<IconImage> images = groupImages(layout.reader(), tree, *group);
    if (images.isEmpty())
        return {};
    return icoFile(layout.reader(), images);
}

} // namespace platform::pe
