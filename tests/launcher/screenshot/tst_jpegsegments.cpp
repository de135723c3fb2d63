// The encoder's files segment by segment, byte by byte where the format is fixed.

#include "launcher/screenshot/jpeg/cJpeg.h"
#include "tests/launcher/screenshot/JpegTestFiles.h"
#include "tests/launcher/screenshot/LibJpegDecoder.h"

#include <QTest>

using jpegcheck::Bytes;
using jpegcheck::Segment;
using launcher::cJpeg;

namespace {

// Second bytes of the JPEG markers; every segment starts with 0xFF followed by one of them.
enum Marker { SOF0 = 0xC0, DHT = 0xC4, SOI = 0xD8, EOI = 0xD9, SOS = 0xDA, DQT = 0xDB, APP0 = 0xE0, COM = 0xFE };

// Quality 50 of T.81 Tables K.1 and K.2 (each odd entry one up), row by row.
// clang-format off
const int Luminance50[64] = {
    16, 12, 10, 16, 24, 40,  52,  62,  //
    12, 12, 14, 20, 26, 58,  60,  56,  //
    14, 14, 16, 24, 40, 58,  70,  56,  //
    14, 18, 22, 30, 52, 88,  80,  62,  //
    18, 22, 38, 56, 68, 110, 104, 78,  //
    24, 36, 56, 64, 82, 104, 114, 92,  //
    50, 64, 78, 88, 104, 122, 120, 102, //
    72, 92, 96, 98, 112, 100, 104, 100, //
};
// clang-format on
// clang-format off
const int Chrominance50[64] = {
    18, 18, 24, 48, 100, 100, 100, 100, //
    18, 22, 26, 66, 100, 100, 100, 100, //
    24, 26, 56, 100, 100, 100, 100, 100, //
    48, 66, 100, 100, 100, 100, 100, 100, //
    100, 100, 100, 100, 100, 100, 100, 100, //
    100, 100, 100, 100, 100, 100, 100, 100, //
    100, 100, 100, 100, 100, 100, 100, 100, //
    100, 100, 100, 100, 100, 100, 100, 100, //
};
// clang-format on

// Row-major positions in zig-zag order (T.81 Figure A.6), walked along the anti-diagonals.
QList<int> ZigZagPositions()
{
    // Fifteen anti-diagonals cover the 8 x 8 block; rows 0 to 7 list each diagonal top-right
    // first, so the order starts 0, 1, 8, 16, 9, 2 and ends at 63, 64 positions in all.
    QList<int> positions;
    for (int diagonal = 0; diagonal < 15; ++diagonal) {
        QList<int> cells;
        for (int row = 0; row < 8; ++row) {
            const int column = diagonal - row;
            if (column >= 0 && column < 8)
                cells.append(row * 8 + column);
        }
        if (diagonal % 2 == 0) // even diagonals run from bottom-left to top-right
            std::reverse(cells.begin(), cells.end());
        positions += cells;
    }
    return positions;
}

// Expected quantisation segment: marker, length 0x43 (67 = 2 length bytes + 1 table byte + 64
// entries), a table byte equal to index since the high nibble 0 means 8-bit precision, then the
// row-major table reordered into zig-zag.
QByteArray DqtSegment(int index, const int (&natural)[64])
{
    QByteArray bytes = Bytes({0xFF, DQT, 0x00, 0x43, index});
    for (const int position : ZigZagPositions())
        bytes.append(char(natural[position]));
    return bytes;
}

QByteArray EncodeTestPicture(cJpeg &jpeg, int width, int height)
{
    const QImage picture = jpegcheck::MakeTestPicture(width, height);
    // The picture is sampled whole from offset 0, 0; a non-zero result leaves an empty file.
    if (jpeg.SampleHDC(picture, width, height, 0, 0) != 0)
        return {};
    return jpeg.EncodeFile();
}

// Keeps the segments of one marker in file order, so index 0 is the first such segment; value(0)
// gives a default Segment when there is none.
QList<Segment> OfMarker(const QList<Segment> &segments, int marker)
{
    QList<Segment> found;
    for (const Segment &segment : segments) {
        if (segment.marker == marker)
            found.append(segment);
    }
    return found;
}

} // namespace

class tst_JpegSegments : public QObject
{
    Q_OBJECT

private slots:
    void screenshotSettings_segmentsInOrderByteForByte();
    void newObject_oneScanOfSixBlocksPerMcu();
    void grayscale_oneTableEachAndNonInterleavedScan();
    void largeLuminanceFactors_twoScans();
    void emptyComment_onlyTheCreditComment();
};

void tst_JpegSegments::screenshotSettings_segmentsInOrderByteForByte()
{
    cJpeg jpeg;
    jpeg.SetQuality(50);
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    jpeg.SetComment(QStringLiteral("Hello"));
    const QByteArray file = EncodeTestPicture(jpeg, 17, 33);
    const QList<Segment> segments = jpegcheck::ReadSegments(file);

    // With a comment set: the user's comment comes before the credit comment, then two
    // quantisation tables, four Huffman tables and a single scan.
    QCOMPARE(jpegcheck::Markers(segments),
             (QList<int> {SOI, APP0, COM, COM, DQT, DQT, SOF0, DHT, DHT, DHT, DHT, SOS, EOI}));
    QVERIFY(file.endsWith(Bytes({0xFF, EOI})));
    // JFIF header: length 16, the identifier with its zero byte, version 1.1, density unit 0,
    // density 1 by 1, no thumbnail.
    QCOMPARE(segments[1].bytes, Bytes({0xFF, APP0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
    // Length 7 counts the two length bytes plus the five letters.
    QCOMPARE(segments[2].bytes, Bytes({0xFF, COM, 0, 7, 'H', 'e', 'l', 'l', 'o'}));

    const QByteArray credit = segments[3].bytes.mid(4);
    // The length's high byte is expected to be 0, so this check holds only while the credit text
    // stays under 254 bytes.
    QCOMPARE(segments[3].bytes.left(4), Bytes({0xFF, COM, 0, int(credit.size() + 2)}));
    QVERIFY(credit.startsWith("JPEG Encoder Class\r\n"));
    // Three pieces on '\n' and two "\r\n" mean exactly two line breaks, each of them CRLF.
    QCOMPARE(credit.split('\n').size(), 3);
    QCOMPARE(credit.count("\r\n"), 2);

    QCOMPARE(segments[4].bytes, DqtSegment(0, Luminance50));
    QCOMPARE(segments[4].bytes.mid(5, 3), Bytes({16, 12, 12})); // zig-zag begins 16, 11 + 1, 12
    QCOMPARE(segments[5].bytes, DqtSegment(1, Chrominance50));

    // Frame header: length 17 = 8 + 3 per component, precision 8, height 33 before width 17, three
    // components; component 1 uses quantisation table 0, components 2 and 3 table 1, all sampled 1
    // x 1.
    QCOMPARE(segments[6].bytes, Bytes({0xFF, SOF0, 0, 17, 8, 0, 33, 0, 17, 3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1}));
    QCOMPARE(segments[7].bytes.at(4), char(0x00)); // DC 0, AC 0, DC 1, AC 1
    QCOMPARE(segments[8].bytes.at(4), char(0x10));
    QCOMPARE(segments[9].bytes.at(4), char(0x01));
    QCOMPARE(segments[10].bytes.at(4), char(0x11));
    // Scan header: length 12 = 6 + 2 per component; component 1 takes DC and AC table 0,
    // components 2 and 3 tables 1; spectral range 0 to 63 and a zero approximation byte, as
    // baseline requires.
    QCOMPARE(segments[11].bytes, Bytes({0xFF, SOS, 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));

    const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(file);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.scanComponents, 3);
    // Under 1 x 1 sampling each MCU holds one block of each component.
    QCOMPARE(decoded.scanBlocksPerMcu, 3);
    QVERIFY(!decoded.multipleScans);
}

void tst_JpegSegments::newObject_oneScanOfSixBlocksPerMcu()
{
    cJpeg jpeg;
    // A fresh encoder defaults to quality 75 and, as the frame header below shows, to 2 x 2
    // sampling for the first component.
    QCOMPARE(jpeg.Quality(), 75);
    const QByteArray file = EncodeTestPicture(jpeg, 37, 29);
    const QList<Segment> segments = jpegcheck::ReadSegments(file);

    QCOMPARE(OfMarker(segments, SOF0).value(0).bytes,
             Bytes({0xFF, SOF0, 0, 17, 8, 0, 29, 0, 37, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
    const QList<Segment> scans = OfMarker(segments, SOS);
    QCOMPARE(scans.size(), 1);
    QCOMPARE(scans[0].bytes, Bytes({0xFF, SOS, 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
    // Quality 75 halves the base tables: 16 11 12 becomes 8 6 6.
    QCOMPARE(OfMarker(segments, DQT).value(0).bytes.mid(5, 3), Bytes({8, 6, 6}));

    const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(file);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    // Four luminance blocks from the 2 x 2 sampling plus one block of each chroma component: 4 + 1
    // + 1 = 6.
    QCOMPARE(decoded.scanBlocksPerMcu, 6);
}

void tst_JpegSegments::grayscale_oneTableEachAndNonInterleavedScan()
{
    cJpeg jpeg;
    jpeg.SetQuality(50);
    jpeg.SetSamplingFrequencies(1, 1, 0, 0, 0, 0);
    const QList<Segment> segments = jpegcheck::ReadSegments(EncodeTestPicture(jpeg, 17, 33));

    // One component needs one quantisation table and one DC/AC pair of Huffman tables; no comment
    // is set, so only the credit COM appears.
    QCOMPARE(jpegcheck::Markers(segments), (QList<int> {SOI, APP0, COM, DQT, SOF0, DHT, DHT, SOS, EOI}));
    QCOMPARE(segments[3].bytes, DqtSegment(0, Luminance50));
    // Length 11 = 8 + 3 for the single component.
    QCOMPARE(segments[4].bytes, Bytes({0xFF, SOF0, 0, 11, 8, 0, 33, 0, 17, 1, 1, 0x11, 0}));
    QCOMPARE(segments[5].bytes.at(4), char(0x00));
    QCOMPARE(segments[6].bytes.at(4), char(0x10));
    // Length 8 = 6 + 2 for one component.
    QCOMPARE(segments[7].bytes, Bytes({0xFF, SOS, 0, 8, 1, 1, 0x00, 0, 63, 0}));
}

void tst_JpegSegments::largeLuminanceFactors_twoScans()
{
    cJpeg jpeg;
    jpeg.SetSamplingFrequencies(4, 4, 1, 1, 1, 1);
    const QByteArray file = EncodeTestPicture(jpeg, 45, 37);
    const QList<Segment> scans = OfMarker(jpegcheck::ReadSegments(file), SOS);

    // 4 x 4 luminance with both chroma components would need 16 + 1 + 1 = 18 blocks per MCU, above
    // the 10 one interleaved scan may hold, so luminance gets its own scan and the two chroma
    // components share a second.
    QCOMPARE(scans.size(), 2);
    QCOMPARE(scans[0].bytes, Bytes({0xFF, SOS, 0, 8, 1, 1, 0x00, 0, 63, 0}));
    QCOMPARE(scans[1].bytes, Bytes({0xFF, SOS, 0, 10, 2, 2, 0x11, 3, 0x11, 0, 63, 0}));

    const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(file);
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QVERIFY(decoded.multipleScans);
}

void tst_JpegSegments::emptyComment_onlyTheCreditComment()
{
    cJpeg jpeg;
    jpeg.SetComment(QStringLiteral("dropped again"));
    // Setting an empty comment after a non-empty one removes it again, leaving the credit comment
    // alone.
    jpeg.SetComment(QString());
    const QList<Segment> comments = OfMarker(jpegcheck::ReadSegments(EncodeTestPicture(jpeg, 8, 8)), COM);
    QCOMPARE(comments.size(), 1);
    QVERIFY(comments[0].bytes.mid(4).startsWith("JPEG Encoder Class"));
}

QTEST_GUILESS_MAIN(tst_JpegSegments)
#include "tst_jpegsegments.moc"
