/*
 * Samples a picture into quantized blocks and turns them into a saved JPEG file. SetQuality builds
 * the two quantization tables and their divisors, and SetSamplingFrequencies picks the component
 * factors. SamplePicture lays out a frame, groups its components by plane size and fills each
 * component's blocks, keeping the result in m_frame only when every plane succeeds. EncodeFile
 * then counts the symbols of every scan, builds Huffman tables from those counts and writes all
 * segments in file order into one buffer sized from the counts. SaveFile writes those bytes to a
 * newly created file, turning file and memory failures into numbered run-time errors.
 */
#include "launcher/screenshot/jpeg/cJpeg.h"

#include "common/basic/RuntimeError.h"
#include "launcher/screenshot/jpeg/FreeName.h"
#include "launcher/screenshot/jpeg/JpegEntropy.h"
#include "launcher/screenshot/jpeg/JpegErrors.h"
#include "launcher/screenshot/jpeg/JpegPicture.h"
#include "launcher/screenshot/jpeg/JpegSampling.h"
#include "launcher/screenshot/jpeg/JpegSegments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <new>

namespace launcher {

using namespace jpeg;

namespace {

// A comment segment's 16-bit length field also counts its own two bytes, so 65535 - 2 bytes of
// text remain.
constexpr int MaxCommentLength = 65533;
constexpr int ErrOutOfMemory = 7;

// Baseline JPEG allows factors 1 to 4, so 0 or 5 is rejected.
bool IsValidFactor(int factor)
{
    return factor >= 1 && factor <= 4;
}

// An open failure in a folder that does not exist is reported as path not found; any other open
// failure is reported as an access error, and every remaining error as device I/O.
[[noreturn]] void RaiseFileError(QFileDevice::FileError error, const QString &fileName)
{
    using basic::RuntimeError;
    switch (error) {
    case QFileDevice::PermissionsError:
        throw RuntimeError(basic::ErrPermissionDenied, QStringLiteral("Permission denied"));
    case QFileDevice::OpenError:
        if (!QFileInfo(fileName).absoluteDir().exists())
            throw RuntimeError(basic::ErrPathNotFound, QStringLiteral("Path not found"));
        throw RuntimeError(basic::ErrPathFileAccess, QStringLiteral("Path/File access error"));
    default:
        throw RuntimeError(basic::ErrDeviceIo, QStringLiteral("Device I/O error"));
    }
}

[[noreturn]] void RaiseOutOfMemory()
{
    throw basic::RuntimeError(ErrOutOfMemory, QStringLiteral("Out of memory"));
}

// The components made from one plane: all those of the same plane size.
struct PlaneGroup
{
    int width = 0;
    int height = 0;
    std::vector<int> components;
};

// Groups keep the order in which their first component appears. Components of equal width and
// height land in one group, so their values come from a single pass over one plane.
std::vector<PlaneGroup> GroupByPlane(const JpegFrame &frame)
{
    std::vector<PlaneGroup> groups;
    for (int i = 0; i < static_cast<int>(frame.components.size()); ++i) {
        const JpegComponent &component = frame.components[size_t(i)];
        auto group = std::find_if(groups.begin(), groups.end(), [&](const PlaneGroup &g) {
            return g.width == component.width && g.height == component.height;
        });
        if (group == groups.end())
            group = groups.insert(groups.end(), PlaneGroup {component.width, component.height, {}});
        group->components.push_back(i);
    }
    return groups;
}

struct HuffmanTables
{
    std::array<HuffmanSpec, 2> dc;
    std::array<HuffmanSpec, 2> ac;
    HuffmanCoders coders;
};

// The tables a file needs (table 0, and table 1 for colour), made from the counted symbols.
HuffmanTables MakeHuffmanTables(const SymbolStatistics &statistics, int tableCount)
{
    HuffmanTables tables;
    for (size_t t = 0; t < size_t(tableCount); ++t) {
        tables.dc[t] = BuildHuffmanSpec(statistics.dc[t]);
        tables.ac[t] = BuildHuffmanSpec(statistics.ac[t]);
        CheckHuffmanSpec(tables.dc[t], MaxDcSymbol);
        CheckHuffmanSpec(tables.ac[t], MaxAcSymbol);
        tables.coders.dc[t] = DeriveHuffmanCodes(tables.dc[t]);
        tables.coders.ac[t] = DeriveHuffmanCodes(tables.ac[t]);
    }
    return tables;
}

} // namespace

const QByteArray cJpeg::CreditText = QByteArrayLiteral("JPEG Encoder Class\r\n"
                                                       "Baseline JPEG, Huffman tables made for each picture\r\n"
                                                       "Tarvel Explorer Standard");

cJpeg::cJpeg()
{
    // Runs SetQuality so that the tables and divisors for quality 75 exist before any sampling.
    SetQuality(m_quality);
}

void cJpeg::SetQuality(int quality)
{
    // An out-of-range value leaves the quality, tables and divisors as they were.
    if (quality < 1 || quality > 100)
        return;
    m_quality = quality;
    m_tables = {ScaleQuantizationTable(BaseLuminanceTable(), quality),
                ScaleQuantizationTable(BaseChrominanceTable(), quality)};
    m_divisors = {ComputeDivisors(m_tables[0]), ComputeDivisors(m_tables[1])};
}

void cJpeg::SetSamplingFrequencies(int h1, int v1, int h2, int v2, int h3, int v3)
{
    // Only the last four factors decide grayscale; H1 and V1 are still validated, then replaced by
    // 1 x 1.
    const bool grayscale = h2 == 0 && v2 == 0 && h3 == 0 && v3 == 0;
    const int factors[] = {h1, v1, h2, v2, h3, v3};
    const int used = grayscale ? 2 : 6;
    for (int i = 0; i < used; ++i) {
        if (!IsValidFactor(factors[i]))
            RaiseJpegError(JpegError::InvalidSamplingValue);
    }
    if (grayscale)
        m_factors = {{1, 1}};
    else
        m_factors = {{h1, v1}, {h2, v2}, {h3, v3}};
}

void cJpeg::ClearSample()
{
    // Clearing first means a failed sampling leaves no earlier picture behind, so EncodeFile then
    // raises instead of saving stale data.
    m_frame = {};
    m_precision = 8;
}

bool cJpeg::NeedsDrawnPlanes(int width, int height) const
{
    // A size no frame can have never needs copies; SamplePicture returns 1 for it anyway.
    if (!FitsFrame(width, height))
        return false;
    const JpegFrame frame = LayOutFrame(width, height, m_factors);
    return std::any_of(frame.components.begin(), frame.components.end(),
                       [&](const JpegComponent &c) { return c.width != width || c.height != height; });
}

int cJpeg::SamplePicture(PictureSource &picture)
{
    ClearSample();
    const int width = picture.width();
    const int height = picture.height();
    if (!FitsFrame(width, height))
        return 1;

    JpegFrame frame = LayOutFrame(width, height, m_factors);
    const ColourWeights grayWeights[] = {LuminanceWeights};
    const ColourWeights colourWeights[] = {LuminanceWeights, BlueDifferenceWeights, RedDifferenceWeights};
    // The weights are indexed by component number: 0 is luminance, 1 the blue difference and 2 the
    // red difference.
    const ColourWeights *weights = frame.components.size() == 1 ? grayWeights : colourWeights;

    // Components of the same plane size share one plane and one pass over its pixels. The smaller
    // planes are drawn first: the picture's own rows may be read only once.
    std::vector<PlaneGroup> groups = GroupByPlane(frame);
    std::stable_partition(groups.begin(), groups.end(),
                          [&](const PlaneGroup &g) { return g.width != width || g.height != height; });
    try {
        for (const PlaneGroup &group : groups) {
            std::unique_ptr<PictureSource> drawn;
            // A full-size group reads the picture itself; a drawn copy must have exactly the
            // group's size, or sampling fails with 1.
            if (group.width != width || group.height != height) {
                drawn = picture.Drawn(group.width, group.height);
                if (!drawn || drawn->width() != group.width || drawn->height() != group.height)
                    return 1;
            }
            BlockTarget targets[3];
            int count = 0;
            for (const int i : group.components) {
                JpegComponent &component = frame.components[size_t(i)];
                // Blocks are allocated before the targets point at them; those pointers into
                // frame.components stay valid because the vector is not resized during sampling.
                component.blocks.Allocate(component.blocksWide, component.blocksHigh);
                // component.table picks the divisors, 0 for luminance and 1 for chrominance.
                targets[count++] = {weights[i], &m_divisors[size_t(component.table)], &component.blocks};
            }
            if (!SamplePlane(drawn ? *drawn : picture, targets, count))
                return 1;
        }
    } catch (const std::bad_alloc &) {
        // Any allocation failure while sampling becomes run-time error 7; m_frame stays empty from
        // ClearSample.
        RaiseOutOfMemory();
    }
    // Assigned only after every plane succeeded, so each early return of 1 leaves no sample.
    m_frame = std::move(frame);
    return 0;
}

void cJpeg::SetComment(const QString &comment)
{
    // The size counts UTF-16 units; whether each character fits in one byte is checked only when
    // saving, in CommentBytes.
    if (comment.size() > MaxCommentLength)
        RaiseJpegError(JpegError::IllegalCommentLength);
    m_comment = comment;
}

QByteArray cJpeg::CommentBytes() const
{
    // One byte per character in the locale's code page: only ASCII fits in one byte of UTF-8.
    QByteArray bytes;
    bytes.reserve(m_comment.size());
    for (const QChar ch : m_comment) {
        // A non-ASCII character raises Overflow at save time, not when the comment is set.
        if (ch.unicode() > 0x7F)
            throw basic::RuntimeError(basic::ErrOverflow, QStringLiteral("Overflow"));
        bytes.append(static_cast<char>(ch.unicode()));
    }
    return bytes;
}

QByteArray cJpeg::EncodeFile() const
{
    // Nothing has been sampled, or the last sampling failed.
    if (m_frame.isEmpty())
        throw basic::RuntimeError(basic::ErrSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
    const QByteArray comment = CommentBytes();
    const bool colour = m_frame.components.size() > 1;
    const std::vector<JpegScan> scans = GroupScans(m_frame);

    // Counting pass: the tables come from the symbols this picture needs.
    SymbolStatistics statistics;
    for (const JpegScan &scan : scans)
        CountScanSymbols(m_frame, scan, statistics);
    const int tableCount = colour ? 2 : 1;
    const HuffmanTables huffman = MakeHuffmanTables(statistics, tableCount);

    // One buffer for the whole file, sized from the counts.
    const uint64_t estimate = CodedBits(statistics, huffman.coders) / 8;
    // The margin covers the estimate being short plus the headers and tables: 100000 estimated
    // bytes give 130000 + 1000 + the comment's size. ByteSink grows if even that falls short.
    ByteSink out(static_cast<qsizetype>(1.3 * double(estimate)) + 1000 + comment.size());
    WriteSOI(out);
    WriteAPP0(out);
    if (!comment.isEmpty())
        WriteCOM(out, comment);
    WriteCOM(out, CreditText);
    // The quantization tables precede the frame header, and the Huffman tables precede the scans;
    // table 1 is written only for colour.
    for (int t = 0; t < tableCount; ++t)
        WriteDQT(out, t, m_tables[size_t(t)], m_precision);
    WriteSOF0(out, m_frame, m_precision);
    for (int t = 0; t < tableCount; ++t) {
        WriteDHT(out, HuffmanClass::Dc, t, huffman.dc[size_t(t)]);
        WriteDHT(out, HuffmanClass::Ac, t, huffman.ac[size_t(t)]);
    }
    for (const JpegScan &scan : scans) {
        // Each scan header is followed at once by that scan's entropy-coded data.
        WriteSOS(out, m_frame, scan);
        EncodeScan(m_frame, scan, huffman.coders, out);
    }
    WriteEOI(out);
    return out.TakeBytes();
}

int cJpeg::SaveFile(const QString &fileName)
{
    if (fileName.isEmpty())
        return 1;
    // Checked before encoding, so an existing name costs no compression work.
    if (!NameIsFree(fileName))
        return 2;
    const QByteArray bytes = EncodeFile();

    // NewOnly creates the file exclusively: a file that appeared meanwhile is not overwritten.
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        // When the open failed because an entry of that name appeared meanwhile, 2 is returned as
        // for an existing name, not an error.
        if (!NameIsFree(fileName))
            return 2;
        RaiseFileError(file.error(), fileName);
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // The error is read before close, and the partly written file is removed before the error
        // is raised.
        const QFileDevice::FileError error = file.error();
        file.close();
        QFile::remove(fileName); // no half-written pictures
        RaiseFileError(error, fileName);
    }
    file.close();
    return 0;
}

} // namespace launcher
