// cJpeg::SamplePicture: pictures read row band by row band from memory or any source give the same
// file as SampleHDC on the same pixels; what a source is asked for, and what happens when it fails.

#include "common/basic/RuntimeError.h"
#include "launcher/screenshot/jpeg/JpegImagePicture.h"
#include "launcher/screenshot/jpeg/JpegPicture.h"
#include "launcher/screenshot/jpeg/cJpeg.h"
#include "tests/launcher/screenshot/JpegTestFiles.h"

#include <QTest>
#include <array>
#include <cstring>
#include <vector>

using launcher::cJpeg;
using launcher::jpeg::ImagePicture;
using launcher::jpeg::MemoryPicture;
using launcher::jpeg::PictureSource;
using launcher::jpeg::PixelFormat;

namespace {

using Factors = std::array<int, 6>;

// Factors in the order H1, V1, H2, V2, H3, V3, as passed to SetSamplingFrequencies.
const Factors Screenshot {1, 1, 1, 1, 1, 1};
const Factors NewObject {2, 2, 1, 1, 1, 1};
// Zero factors for components 2 and 3 select a one-component grayscale file.
const Factors Grayscale {1, 1, 0, 0, 0, 0};
const Factors MixedPlanes {1, 1, 2, 2, 1, 1}; // full-size planes on both sides of a smaller one

// Both encoders in a comparison get the same quality, factors and comment, so their files can
// match byte for byte.
void SetUp(cJpeg &jpeg, int quality, const Factors &f)
{
    jpeg.SetQuality(quality);
    jpeg.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
    jpeg.SetComment(QStringLiteral("same pixels"));
}

// An empty result means that sampling failed; callers check isEmpty before comparing.
QByteArray EncodeHdc(const QImage &picture, int quality, const Factors &f)
{
    cJpeg jpeg;
    SetUp(jpeg, quality, f);
    if (jpeg.SampleHDC(picture, picture.width(), picture.height(), 0, 0) != 0)
        return {};
    return jpeg.EncodeFile();
}

QByteArray EncodeSource(PictureSource &picture, int quality, const Factors &f)
{
    cJpeg jpeg;
    SetUp(jpeg, quality, f);
    if (jpeg.SamplePicture(picture) != 0)
        return {};
    return jpeg.EncodeFile();
}

// The picture's pixels in the given layout, each row followed by `slack` unused bytes.
std::vector<uchar> PixelBytes(const QImage &picture, PixelFormat format, int slack, qsizetype &bytesPerLine)
{
    // Rgb24 stores R, G, B bytes in that order; Rgb32 stores one native QRgb word per pixel.
    const int pixelBytes = format == PixelFormat::Rgb24 ? 3 : 4;
    // For example, width 7 in Rgb24 with slack 5 gives 7*3+5 = 26 bytes per line.
    bytesPerLine = qsizetype(picture.width()) * pixelBytes + slack;
    // The fill value 0xA5 makes the slack bytes nonzero, so reading them would change the encoded
    // file.
    std::vector<uchar> bytes(size_t(bytesPerLine) * size_t(picture.height()), 0xA5);
    for (int y = 0; y < picture.height(); ++y) {
        const auto *from = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        uchar *to = bytes.data() + y * bytesPerLine;
        for (int x = 0; x < picture.width(); ++x) {
            if (format == PixelFormat::Rgb24) {
                to[3 * x] = uchar(qRed(from[x]));
                to[3 * x + 1] = uchar(qGreen(from[x]));
                to[3 * x + 2] = uchar(qBlue(from[x]));
            } else {
                // A stray top byte: the encoder ignores it.
                const uint32_t word = (from[x] & 0xFFFFFFu) | (uint32_t(x * 37 + y) & 0xFF) << 24;
                // memcpy writes the word in native byte order, the same layout a QRgb has in
                // memory.
                std::memcpy(to + 4 * x, &word, 4);
            }
        }
    }
    return bytes;
}

// Hands out an image's rows and smaller copies, and notes how it is asked.
class WatchedPicture final : public PictureSource
{
public:
    // Two wrappers of the same picture: m_rows serves the row reads and m_image the drawn copies.
    // A failAtRow of -1 never fails.
    explicit WatchedPicture(const QImage &picture, int failAtRow = -1)
        : m_image(picture), m_rows(picture), m_failAtRow(failAtRow)
    {
    }

    int width() const override { return m_image.width(); }
    int height() const override { return m_image.height(); }
    bool ReadRows(uint32_t *to, qsizetype stride, int count) override
    {
        // Every request is recorded, including the one that fails.
        bandSizes.push_back(count);
        // A band fails once it would reach past failAtRow. With failAtRow 20 and bands of 8, the
        // reads 0..7 and 8..15 pass, and 16..23 fails because 16+8 > 20.
        if (m_failAtRow >= 0 && rowsRead + count > m_failAtRow)
            return false;
        // rowsRead counts only the rows actually handed out.
        rowsRead += count;
        return m_rows.ReadRows(to, stride, count);
    }
    std::unique_ptr<PictureSource> Drawn(int drawnWidth, int drawnHeight) const override
    {
        // This stays true only while every Drawn call comes before the first row read.
        drawnBeforeRows = drawnBeforeRows && rowsRead == 0;
        drawnSizes.push_back(QSize(drawnWidth, drawnHeight));
        return m_image.Drawn(drawnWidth, drawnHeight);
    }

    std::vector<int> bandSizes;
    int rowsRead = 0;
    // These are mutable because Drawn is a const override.
    mutable std::vector<QSize> drawnSizes;
    mutable bool drawnBeforeRows = true;

private:
    ImagePicture m_image;
    ImagePicture m_rows;
    int m_failAtRow;
};

QString ErrorOfEncodeFile(const cJpeg &jpeg)
{
    try {
        jpeg.EncodeFile();
    } catch (const basic::RuntimeError &error) {
        return QString::number(error.number()) + QLatin1Char(' ') + error.description();
    }
    return QStringLiteral("none");
}

} // namespace

class tst_JpegPicture : public QObject
{
    Q_OBJECT

private slots:
    void memoryPicture_sameFileAsSampleHdc_data();
    void memoryPicture_sameFileAsSampleHdc();
    void imagePicture_drawsSmallerPlanes_sameFileAsSampleHdc_data();
    void imagePicture_drawsSmallerPlanes_sameFileAsSampleHdc();
    void needsDrawnPlanes_data();
    void needsDrawnPlanes();
    void memoryPicture_cannotDraw_returns1AndKeepsNothing();
    void source_readInBandsOnce_drawnFirst();
    void source_failingRead_returns1AndKeepsNothing();
    void pictureOfNoFrameSize_returns1();
};

void tst_JpegPicture::memoryPicture_sameFileAsSampleHdc_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<PixelFormat>("format");
    QTest::addColumn<int>("slack");
    QTest::addColumn<Factors>("factors");
    QTest::addColumn<int>("quality");

    // The sizes cover a single pixel, sizes that are not multiples of 8, an exact 8 x 8, and tall
    // and wide shapes.
    const QSize sizes[] = {{1, 1}, {7, 5}, {8, 8}, {9, 17}, {64, 48}, {101, 67}, {240, 9}};
    const struct
    {
        const char *name;
        Factors factors;
        int quality;
    } settings[] = {{"screenshot", Screenshot, 50},
                    {"grayscale", Grayscale, 75},
                    {"finest", Screenshot, 100},
                    {"coarsest", Screenshot, 1},
                    {"2x2 luminance of 1x1", NewObject, 90}};
    for (const QSize &size : sizes) {
        for (const auto &setting : settings) {
            // Subsampling needs smaller copies, which only a 1 x 1 picture does not.
            if (setting.factors == NewObject && size != QSize(1, 1))
                continue;
            for (const PixelFormat format : {PixelFormat::Rgb24, PixelFormat::Rgb32}) {
                const char *formatName = format == PixelFormat::Rgb24 ? "rgb24" : "rgb32";
                for (const int slack : {0, 5}) {
                    // This gives rows named, for example, "7x5 grayscale rgb24 slack 5".
                    QTest::addRow("%dx%d %s %s slack %d", size.width(), size.height(), setting.name, formatName, slack)
                        << size << format << slack << setting.factors << setting.quality;
                }
            }
        }
    }
}

void tst_JpegPicture::memoryPicture_sameFileAsSampleHdc()
{
    QFETCH(QSize, size);
    QFETCH(PixelFormat, format);
    QFETCH(int, slack);
    QFETCH(Factors, factors);
    QFETCH(int, quality);

    const QImage picture = jpegcheck::MakeTestPicture(size.width(), size.height());
    qsizetype bytesPerLine = 0;
    const std::vector<uchar> bytes = PixelBytes(picture, format, slack, bytesPerLine);
    // MemoryPicture reads from `bytes`, which stays alive for the whole test.
    MemoryPicture memory(bytes.data(), size.width(), size.height(), bytesPerLine, format);

    // The reference file comes from SampleHDC on the same pixels with the same settings.
    const QByteArray expected = EncodeHdc(picture, quality, factors);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(EncodeSource(memory, quality, factors), expected);
}

void tst_JpegPicture::imagePicture_drawsSmallerPlanes_sameFileAsSampleHdc_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<Factors>("factors");
    QTest::newRow("new object, 40x30") << QSize(40, 30) << NewObject;
    QTest::newRow("new object, 33x17") << QSize(33, 17) << NewObject;
    QTest::newRow("mixed planes, 50x21") << QSize(50, 21) << MixedPlanes;
    QTest::newRow("4x4 luminance, 70x45") << QSize(70, 45) << Factors {4, 4, 1, 1, 1, 1};
    QTest::newRow("3x1 2x1 1x1, 61x13") << QSize(61, 13) << Factors {3, 1, 2, 1, 1, 1};
}

void tst_JpegPicture::imagePicture_drawsSmallerPlanes_sameFileAsSampleHdc()
{
    QFETCH(QSize, size);
    QFETCH(Factors, factors);
    const QImage picture = jpegcheck::MakeTestPicture(size.width(), size.height());
    // ImagePicture can supply drawn smaller planes, so subsampled factors work here.
    ImagePicture source(picture);
    const QByteArray expected = EncodeHdc(picture, 75, factors);
    QVERIFY(!expected.isEmpty());
    QCOMPARE(EncodeSource(source, 75, factors), expected);
}

void tst_JpegPicture::needsDrawnPlanes_data()
{
    QTest::addColumn<Factors>("factors");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("needed");
    QTest::newRow("screenshot") << Screenshot << QSize(1920, 1080) << false;
    QTest::newRow("grayscale") << Grayscale << QSize(33, 17) << false;
    // Equal factors for every component need no smaller plane, whatever the size.
    QTest::newRow("all 2x2") << Factors {2, 2, 2, 2, 2, 2} << QSize(33, 17) << false;
    QTest::newRow("new object") << NewObject << QSize(40, 30) << true;
    // On a 1 x 1 picture every plane is still one pixel, so nothing has to be drawn.
    QTest::newRow("new object, one pixel") << NewObject << QSize(1, 1) << false;
    // Halving the width of one column still leaves one column, so no smaller plane is needed.
    QTest::newRow("2x1 on one column") << Factors {2, 1, 1, 1, 1, 1} << QSize(1, 50) << false;
    // Halving the height of 50 rows gives 25, so a smaller plane must be drawn.
    QTest::newRow("1x2 on one column") << Factors {1, 2, 1, 1, 1, 1} << QSize(1, 50) << true;
    // A width of 0 is no frame at all, and the answer is false.
    QTest::newRow("no frame's size") << NewObject << QSize(0, 30) << false;
}

void tst_JpegPicture::needsDrawnPlanes()
{
    QFETCH(Factors, factors);
    QFETCH(QSize, size);
    QFETCH(bool, needed);
    cJpeg jpeg;
    SetUp(jpeg, 75, factors);
    QCOMPARE(jpeg.NeedsDrawnPlanes(size.width(), size.height()), needed);
}

void tst_JpegPicture::memoryPicture_cannotDraw_returns1AndKeepsNothing()
{
    const QImage picture = jpegcheck::MakeTestPicture(24, 16);
    qsizetype bytesPerLine = 0;
    const std::vector<uchar> bytes = PixelBytes(picture, PixelFormat::Rgb24, 0, bytesPerLine);

    cJpeg jpeg;
    // A good sample with the default factors, there to check that the later failure discards it.
    QCOMPARE(jpeg.SampleHDC(picture, 24, 16, 0, 0), 0); // a sample from before
    MemoryPicture memory(bytes.data(), 24, 16, bytesPerLine, PixelFormat::Rgb24);
    QCOMPARE(jpeg.SamplePicture(memory), 1); // 2x2,1x1,1x1 for a new object
    // The failed SamplePicture also discarded the earlier sample, so nothing is left to encode.
    QCOMPARE(ErrorOfEncodeFile(jpeg), QStringLiteral("9 Subscript out of range"));
}

void tst_JpegPicture::source_readInBandsOnce_drawnFirst()
{
    const QImage picture = jpegcheck::MakeTestPicture(50, 21);
    WatchedPicture source(picture);
    QCOMPARE(EncodeSource(source, 75, MixedPlanes), EncodeHdc(picture, 75, MixedPlanes));

    // One smaller plane for the second component; the two full-size ones share one reading.
    QCOMPARE(source.drawnSizes, std::vector<QSize> {QSize(25, 11)});
    QVERIFY(source.drawnBeforeRows);
    QCOMPARE(source.rowsRead, 21);
    // The 21 rows are read in bands of 8, and the last band holds the remaining 5.
    QCOMPARE(source.bandSizes, (std::vector<int> {8, 8, 5}));
}

void tst_JpegPicture::source_failingRead_returns1AndKeepsNothing()
{
    const QImage picture = jpegcheck::MakeTestPicture(40, 30);
    // Reading fails at the band that would pass row 20.
    WatchedPicture source(picture, 20);
    cJpeg jpeg;
    SetUp(jpeg, 50, Screenshot);
    // A good sample taken first, to check that the failed read discards it.
    QCOMPARE(jpeg.SampleHDC(picture, 40, 30, 0, 0), 0);
    QCOMPARE(jpeg.SamplePicture(source), 1);
    // Two bands of 8 were handed out before the third request was refused.
    QCOMPARE(source.rowsRead, 16);
    // The failed read left no sample, not even the earlier one.
    QCOMPARE(ErrorOfEncodeFile(jpeg), QStringLiteral("9 Subscript out of range"));
}

void tst_JpegPicture::pictureOfNoFrameSize_returns1()
{
    // One zeroed pixel is enough, since neither picture below is read.
    const uchar pixel[4] = {};
    cJpeg jpeg;
    SetUp(jpeg, 50, Screenshot);
    // A width of 0 is refused before any reading.
    MemoryPicture empty(pixel, 0, 1, 4, PixelFormat::Rgb32);
    QCOMPARE(jpeg.SamplePicture(empty), 1);
    MemoryPicture tooWide(pixel, 70000, 1, 4, PixelFormat::Rgb32); // never read: refused by its size
    QCOMPARE(jpeg.SamplePicture(tooWide), 1);
    // Neither refused picture left a sample to encode.
    QCOMPARE(ErrorOfEncodeFile(jpeg), QStringLiteral("9 Subscript out of range"));
}

QTEST_GUILESS_MAIN(tst_JpegPicture)
#include "tst_jpegpicture.moc"
