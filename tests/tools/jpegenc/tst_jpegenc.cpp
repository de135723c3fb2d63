// The jpegenc tool: a PPM or PNG in, a JPEG out through the launcher's encoder, failures as a
// non-zero exit with the reason.

#include "tests/launcher/screenshot/LibJpegDecoder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// exitCode stays -1 when jpegenc did not finish within 30 s or did not exit normally. errors holds
// its standard error.
struct Run
{
    int exitCode = -1;
    QString errors;
};

// An empty environment means the child inherits this process's environment.
Run RunJpegenc(const QStringList &arguments, const QString &folder, const QProcessEnvironment &environment = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TARVEL_BIN_DIR "/jpegenc"), arguments);
    if (!process.waitForFinished(30000))
        return {};
    // A crash maps to -1, so the checks for 0 and for > 0 both fail on it.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // Both a failed open and an empty file give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The file jpegenc writes for the input with the options, or nothing when it fails.
QByteArray Encoded(const QStringList &options, const QString &input, const QString &folder, const QString &output)
{
    // The input and output names are appended after the options, in that order.
    const Run run = RunJpegenc(options + QStringList {input, output}, folder);
    // An empty result stands for failure, whatever the reason.
    return run.exitCode == 0 ? ReadAll(folder + QLatin1Char('/') + output) : QByteArray();
}

} // namespace

class tst_Jpegenc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void encodes_data();
    void encodes();
    void refuses_data();
    void refuses();
    void samePicture_sameFileWhicheverWayRead_data();
    void samePicture_sameFileWhicheverWayRead();
    void plainPpmWithoutSubsampling_loadsNoQtGui();

private:
    // Shared by all tests. The inputs made in initTestCase stay in it, and outputs pile up, so
    // each output name must be unique.
    QTemporaryDir m_folder;
};

void tst_Jpegenc::initTestCase()
{
    // A gradient with every pixel distinct: red is x*6 (at most 234), green is y*8 (at most 232),
    // blue is fixed at 128.
    QImage picture(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 8, 128));
    }
    QVERIFY(picture.save(m_folder.filePath(QStringLiteral("in.ppm")), "PPM"));
    QVERIFY(picture.save(m_folder.filePath(QStringLiteral("in.png")), "PNG"));
    QVERIFY(ReadAll(m_folder.filePath(QStringLiteral("in.ppm"))).startsWith("P6"));

    // The same pixels with a comment in the header, and with the last row cut short.
    const QByteArray plain = ReadAll(m_folder.filePath(QStringLiteral("in.ppm")));
    // The header length is the file size minus the 40 × 30 × 3 = 3600 pixel bytes.
    const qsizetype pixels = plain.size() - 40 * 30 * 3;
    // The header must be exactly this, for the commented copy below to carry the same pixels.
    QVERIFY(plain.left(pixels) == "P6\n40 30\n255\n");
    QVERIFY(WriteAll(m_folder.filePath(QStringLiteral("commented.ppm")),
                     "P6\n# by hand\n40 30\n255\n" + plain.mid(pixels)));
    // One byte short, so the last pixel is incomplete.
    QVERIFY(WriteAll(m_folder.filePath(QStringLiteral("short.ppm")), plain.left(plain.size() - 1)));

    // Outputs whose names are not free, or cannot be looked up.
    QVERIFY(QDir(m_folder.path()).mkdir(QStringLiteral("folder.jpg")));
    // The link points to itself, so any path through it fails with too many levels of symbolic
    // links.
    QVERIFY(QFile::link(m_folder.filePath(QStringLiteral("loop")), m_folder.filePath(QStringLiteral("loop"))));
}

void tst_Jpegenc::encodes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("components");
    QTest::addColumn<int>("blocksPerMcu");
    // Default sampling gives 6 blocks per MCU: 2x2 luminance is 4 blocks, plus one for each chroma
    // component.
    QTest::newRow("defaults, PPM") << QStringList() << QStringLiteral("in.ppm") << 3 << 6;
    // 1x1 on all three components gives 3 blocks.
    QTest::newRow("screenshot settings, PNG")
        << QStringList {"-q", "50", "-s", "1x1,1x1,1x1"} << QStringLiteral("in.png") << 3 << 3;
    // Zero chroma factors leave only luminance: 1 component, 1 block.
    QTest::newRow("grayscale with a comment")
        << QStringList {"-s", "1x1,0x0,0x0", "-c", "card"} << QStringLiteral("in.ppm") << 1 << 1;
}

void tst_Jpegenc::encodes()
{
    QFETCH(QStringList, options);
    QFETCH(QString, input);
    QFETCH(int, components);
    QFETCH(int, blocksPerMcu);

    // For example, "defaults, PPM" becomes "defaults,_PPM.jpg".
    const QString output = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))
                           + QStringLiteral(".jpg");
    const Run run = RunJpegenc(options + QStringList {input, output}, m_folder.path());
    QCOMPARE(run.exitCode, 0);
    // The JPEG is checked with a separate decoder, not with the encoder that wrote it.
    const jpegcheck::DecodedJpeg decoded = jpegcheck::DecodeJpeg(ReadAll(m_folder.filePath(output)));
    QVERIFY2(decoded.ok(), qPrintable(decoded.error));
    QCOMPARE(QSize(decoded.width, decoded.height), QSize(40, 30));
    QCOMPARE(decoded.components, components);
    QCOMPARE(decoded.scanBlocksPerMcu, blocksPerMcu);
}

void tst_Jpegenc::refuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("existing output: SaveFile 2")
        << QStringList {"in.ppm", "in.png"} << QStringLiteral("SaveFile returned 2");
    QTest::newRow("empty output: SaveFile 1") << QStringList {"in.ppm", ""} << QStringLiteral("SaveFile returned 1");
    // A sampling factor of 5 lies outside the accepted range.
    QTest::newRow("factor 5") << QStringList {"-s", "5x1,1x1,1x1", "in.ppm", "x.jpg"}
                              << QStringLiteral("Err - 1Invalid Sampling Value");
    QTest::newRow("not a picture") << QStringList {"missing.ppm", "x.jpg"} << QStringLiteral("cannot open");
    QTest::newRow("no output named") << QStringList {"in.ppm"} << QStringLiteral("usage:");
    // Its truncation must be reported, not encoded as a shorter picture.
    QTest::newRow("short PPM") << QStringList {"-s", "1x1,1x1,1x1", "short.ppm", "x.jpg"}
                               << QStringLiteral("cannot read short.ppm");
    // An output name that cannot be looked up is said so, not taken for an existing file.
    QTest::newRow("output name too long") << QStringList {"in.ppm", QString(300, QLatin1Char('x')) + ".jpg"}
                                          << QStringLiteral("Err - 75Path/File access error: ");
    // in.png is a regular file, so nothing can exist below it.
    QTest::newRow("output under a file") << QStringList {"in.ppm", "in.png/x.jpg"}
                                         << QStringLiteral("Err - 76Path not found: in.png/x.jpg: Not a directory");
    QTest::newRow("output under a loop of links")
        << QStringList {"in.ppm", "loop/x.jpg"} << QStringLiteral("Too many levels of symbolic links");
    // An existing folder counts as an existing output, just as a file does.
    QTest::newRow("output names a folder: SaveFile 2")
        << QStringList {"in.ppm", "folder.jpg"} << QStringLiteral("SaveFile returned 2: folder.jpg already exists");
}

void tst_Jpegenc::refuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // The snapshot shows that in.png stays unchanged, even in the row that names it as the output.
    const QByteArray pngBefore = ReadAll(m_folder.filePath(QStringLiteral("in.png")));

    const Run run = RunJpegenc(arguments, m_folder.path());
    QVERIFY(run.exitCode > 0);
    QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    // Only the rows that expect code 2 may say "already exists". A failed lookup must not be
    // reported as an existing file.
    if (!message.startsWith(QLatin1String("SaveFile returned 2")))
        QVERIFY2(!run.errors.contains(QLatin1String("already exists")), qPrintable(run.errors));
    // No partial x.jpg may be left behind by any refusal.
    QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("x.jpg"))));
    QCOMPARE(ReadAll(m_folder.filePath(QStringLiteral("in.png"))), pngBefore);
}

// Plain PPM files without subsampling are streamed by the program itself, everything else goes
// through Qt's image readers and scaling in its QtGui module: both give the same file.
void tst_Jpegenc::samePicture_sameFileWhicheverWayRead_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::newRow("screenshot settings") << QStringList {"-q", "50", "-s", "1x1,1x1,1x1"};
    QTest::newRow("grayscale") << QStringList {"-s", "1x1,0x0,0x0"};
    QTest::newRow("defaults (subsampled)") << QStringList();
    QTest::newRow("luminance 2x1") << QStringList {"-q", "90", "-s", "2x1,1x1,1x1"};
}

void tst_Jpegenc::samePicture_sameFileWhicheverWayRead()
{
    QFETCH(QStringList, options);
    const QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString folder = m_folder.path();
    // The result must not be empty: if it were, the comparisons below would also pass when every
    // run failed.
    const QByteArray fromPpm = Encoded(options, QStringLiteral("in.ppm"), folder, tag + QStringLiteral("_ppm.jpg"));
    QVERIFY(!fromPpm.isEmpty());
    // The comparison is byte for byte, across the two ways of reading the picture.
    QCOMPARE(Encoded(options, QStringLiteral("in.png"), folder, tag + QStringLiteral("_png.jpg")), fromPpm);
    QCOMPARE(Encoded(options, QStringLiteral("commented.ppm"), folder, tag + QStringLiteral("_commented.jpg")),
             fromPpm);
}

// Loading QtGui takes longer than encoding a screenshot: the screenshot settings on a plain PPM
// must not load it (glibc's loader names each library it loads when LD_DEBUG=files).
void tst_Jpegenc::plainPpmWithoutSubsampling_loadsNoQtGui()
{
#if defined(__GLIBC__)
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With LD_DEBUG=files, glibc's loader writes a note for each library it loads to standard
    // error, and Run captures that output.
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const QString qtGui = QStringLiteral("file=libQt6Gui");

    const Run plain = RunJpegenc({"-q", "50", "-s", "1x1,1x1,1x1", "in.ppm", "plain_no_gui.jpg"}, m_folder.path(),
                                 environment);
    QCOMPARE(plain.exitCode, 0);
    // A positive check: the QtCore note proves the notes are captured, so a missing QtGui note
    // means something.
    QVERIFY2(plain.errors.contains(QStringLiteral("file=libQt6Core")), "the loader's notes are not there");
    QVERIFY2(!plain.errors.contains(qtGui), "QtGui was loaded for a plain PPM");

    // A PNG must go through QtGui, so here its note must appear.
    const Run png = RunJpegenc({"-q", "50", "-s", "1x1,1x1,1x1", "in.png", "png_gui.jpg"}, m_folder.path(),
                               environment);
    QCOMPARE(png.exitCode, 0);
    QVERIFY(png.errors.contains(qtGui));
#else
    QSKIP("the loader's notes are glibc's");
#endif
}

QTEST_GUILESS_MAIN(tst_Jpegenc)
#include "tst_jpegenc.moc"
