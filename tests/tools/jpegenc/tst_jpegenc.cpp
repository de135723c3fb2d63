// The jpegenc tool: a PPM or PNG in, a JPEG out through the launcher's encoder, failures as a
// non-zero exit with the reason.

#include "tests/launcher/screenshot/LibJpegDecoder.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct Run
{
    int exitCode = -1;
    QString errors;
};

Run RunJpegenc(const QStringList &arguments, const QString &folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(TARVEL_BIN_DIR "/jpegenc"), arguments);
    if (!process.waitForFinished(30000))
        return {};
    return { process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        QString::fromLocal8Bit(process.readAllStandardError()) };
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

private:
    QTemporaryDir m_folder;
};

void tst_Jpegenc::initTestCase()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 8, 128));
    }
    QVERIFY(picture.save(m_folder.filePath(QStringLiteral("in.ppm")), "PPM"));
    QVERIFY(picture.save(m_folder.filePath(QStringLiteral("in.png")), "PNG"));
    QVERIFY(ReadAll(m_folder.filePath(QStringLiteral("in.ppm"))).startsWith("P6"));
}

void tst_Jpegenc::encodes_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("components");
    QTest::addColumn<int>("blocksPerMcu");
    QTest::newRow("defaults, PPM") << QStringList() << QStringLiteral("in.ppm") << 3 << 6;
    QTest::newRow("screenshot settings, PNG")
        << QStringList { "-q", "50", "-s", "1x1,1x1,1x1" } << QStringLiteral("in.png") << 3 << 3;
    QTest::newRow("grayscale with a comment")
        << QStringList { "-s", "1x1,0x0,0x0", "-c", "card" } << QStringLiteral("in.ppm") << 1 << 1;
}

void tst_Jpegenc::encodes()
{
    QFETCH(QStringList, options);
    QFETCH(QString, input);
    QFETCH(int, components);
    QFETCH(int, blocksPerMcu);

    const QString output = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))
        + QStringLiteral(".jpg");
    const Run run = RunJpegenc(options + QStringList { input, output }, m_folder.path());
    QCOMPARE(run.exitCode, 0);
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
        << QStringList { "in.ppm", "in.png" } << QStringLiteral("SaveFile returned 2");
    QTest::newRow("empty output: SaveFile 1") << QStringList { "in.ppm", "" } << QStringLiteral("SaveFile returned 1");
    QTest::newRow("factor 5") << QStringList { "-s", "5x1,1x1,1x1", "in.ppm", "x.jpg" }
                              << QStringLiteral("Err - 1Invalid Sampling Value");
    QTest::newRow("not a picture") << QStringList { "missing.ppm", "x.jpg" } << QStringLiteral("cannot open");
    QTest::newRow("no output named") << QStringList { "in.ppm" } << QStringLiteral("usage:");
}

void tst_Jpegenc::refuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const QByteArray pngBefore = ReadAll(m_folder.filePath(QStringLiteral("in.png")));

    const Run run = RunJpegenc(arguments, m_folder.path());
    QVERIFY(run.exitCode > 0);
    QVERIFY2(run.errors.contains(message), qPrintable(run.errors));
    QVERIFY(!QFile::exists(m_folder.filePath(QStringLiteral("x.jpg"))));
    QCOMPARE(ReadAll(m_folder.filePath(QStringLiteral("in.png"))), pngBefore);
}

QTEST_GUILESS_MAIN(tst_Jpegenc)
#include "tst_jpegenc.moc"
