// Files of the encoder, decoded by libjpeg: exact sizes and a quality floor for every sampling case.

#include "launcher/screenshot/jpeg/cJpeg.h"
#include "tests/launcher/screenshot/JpegTestFiles.h"
#include "tests/launcher/screenshot/LibJpegDecoder.h"

#include <QTest>
#include <array>

using launcher::cJpeg;

namespace {

using Factors = std::array<int, 6>;

// Each array holds the six values passed to SetSamplingFrequencies in order; the first pair
// becomes the first component's sampling byte in the frame header, so NewObject's 2, 2 shows there
// as 0x22 and Screenshot's 1, 1 as 0x11.
const Factors Screenshot {1, 1, 1, 1, 1, 1};
const Factors NewObject {2, 2, 1, 1, 1, 1};
// The zero pairs give a one-component file: the round-trip test expects one decoded component only
// for this array.
const Factors Grayscale {1, 1, 0, 0, 0, 0};
const Factors LargeLuminance {4, 4, 1, 1, 1, 1};

// Returns an empty array when SampleHDC reports a non-zero result, so EncodeFile is only reached
// after the picture was sampled.
QByteArray Encode(const QImage &picture, int quality, const Factors &f)
{
    cJpeg jpeg;
    jpeg.SetQuality(quality);
    jpeg.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]);
    // The last two arguments are the source offset; 0, 0 samples the whole picture from its
    // top-left corner.
    if (jpeg.SampleHDC(picture, picture.width(), picture.height(), 0, 0) != 0)
        return {};
    return jpeg.EncodeFile();
}

} // namespace

class tst_JpegRoundTrip : public QObject
{
    Q_OBJECT

private slots:
    void decodesToSizeAboveFloor_data();
    void decodesToSizeAboveFloor();
    void flatPictureNotWholeBlocks_decodesFlat_data();
    void flatPictureNotWholeBlocks_decodesFlat();
    void pictureAtSourceOffset_matchesThatRegion();
};

void tst_JpegRoundTrip::decodesToSizeAboveFloor_data()
{
    QTest::addColumn<Factors>("factors");
    QTest::addColumn<int>("quality");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("floor");

    struct Case
    {
        const char *name;
        Factors factors;
        int quality;
        double floor;
    };
    // Floors: the lowest PSNR measured over the sizes, less about 1 dB; grayscale is measured on the luminance.
    const Case cases[] = {
        {"1x1 three times q50", Screenshot, 50, 36.5}, {"1x1 three times q90", Screenshot, 90, 38.5},
        {"2x2 1x1 1x1 q75", NewObject, 75, 36.0},      {"2x2 1x1 1x1 q50", NewObject, 50, 35.0},
        {"grayscale q50", Grayscale, 50, 44.0},        {"grayscale q100", Grayscale, 100, 52.5},
        {"4x4 1x1 1x1 q50", LargeLuminance, 50, 31.0},
    };
    // 37 x 29 is no multiple of 8, 16 or 32.
    const QSize sizes[] = {{1, 1}, {7, 9}, {8, 8}, {17, 33}, {37, 29}, {1920, 1080}};
    // Seven cases times six sizes give 42 rows, each named like "grayscale q50 7x9".
    for (const Case &c : cases) {
        for (const QSize &size : sizes) {
            QTest::addRow("%s %dx%d", c.name, size.width(), size.height()) << c.factors << c.quality << size << c.floor;
        }
    }
}

void tst_JpegRoundTrip::decodesToSizeAboveFloor()
{
    QFETCH(Factors, factors);
    QFETCH(int, quality);
    QFETCH(QSize, size);
    QFETCH(double, floor);

    const QImage picture = jpegcheck::MakeTestPicture(size.width(), size.height());
    const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(Encode(picture, quality, factors));
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(QSize(decoded.width, decoded.height), size);

    // std::array compares element by element, so only the exact grayscale factors count as gray.
    const bool gray = factors == Grayscale;
    QCOMPARE(decoded.components, gray ? 1 : 3);
    // A one-component file decodes to gray levels, so it is measured against the source's
    // luminance rather than its colours.
    const double psnr = jpegcheck::Psnr(gray ? jpegcheck::Luminance(picture) : picture, decoded.picture);
    QVERIFY2(psnr >= floor, qPrintable(QStringLiteral("PSNR %1 dB below %2 dB").arg(psnr).arg(floor)));
}

void tst_JpegRoundTrip::flatPictureNotWholeBlocks_decodesFlat_data()
{
    QTest::addColumn<Factors>("factors");
    QTest::addColumn<QSize>("size");
    // 13 x 11 is no multiple of an 8-pixel block, 21 x 19 none of the 16-pixel MCU of 2 x 2
    // sampling, 45 x 37 none of the 32-pixel MCU of 4 x 4, so each file needs padding on the right
    // and at the bottom.
    QTest::newRow("1x1 13x11") << Screenshot << QSize(13, 11);
    QTest::newRow("2x2 21x19") << NewObject << QSize(21, 19);
    QTest::newRow("4x4 45x37") << LargeLuminance << QSize(45, 37);
}

// The padding repeats the last column and row: the edge blocks of a flat picture stay flat. Black or
// stray padding would show as ringing inside the picture.
void tst_JpegRoundTrip::flatPictureNotWholeBlocks_decodesFlat()
{
    QFETCH(Factors, factors);
    QFETCH(QSize, size);

    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(Encode(picture, 50, factors));
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(decoded.picture.size(), size);
    int worst = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb p = decoded.picture.pixel(x, y);
            // worst ends as the largest difference of any channel of any pixel, edge pixels
            // included, so one bad pixel fails the test.
            worst = std::max({worst, std::abs(qRed(p) - 200), std::abs(qGreen(p) - 120), std::abs(qBlue(p) - 40)});
        }
    }
    QVERIFY2(worst <= 3, qPrintable(QStringLiteral("a pixel is off by %1").arg(worst)));
}

void tst_JpegRoundTrip::pictureAtSourceOffset_matchesThatRegion()
{
    const QImage source = jpegcheck::MakeTestPicture(200, 150);
    // A 90 x 70 region at (37, 21) of a 200 x 150 source; the offset is not a multiple of 8.
    const QRect region(37, 21, 90, 70);
    cJpeg jpeg;
    // No SetQuality call, so the encoder's default quality applies.
    jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
    QCOMPARE(jpeg.SampleHDC(source, region.width(), region.height(), region.x(), region.y()), 0);
    const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(jpeg.EncodeFile());
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    // Matching this region and not the one 8 pixels to the right shows that SampleHDC read from
    // the offset, not merely a picture of the region's size.
    QVERIFY(jpegcheck::Psnr(source.copy(region), decoded.picture) > 33.0);
    QVERIFY(jpegcheck::Psnr(source.copy(region.translated(8, 0)), decoded.picture) < 25.0);
}

QTEST_GUILESS_MAIN(tst_JpegRoundTrip)
#include "tst_jpegroundtrip.moc"
