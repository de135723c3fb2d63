// cJpeg's properties, results and run-time errors.

#include "common/basic/RuntimeError.h"
#include "launcher/screenshot/jpeg/cJpeg.h"
#include "tests/launcher/screenshot/JpegTestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using launcher::cJpeg;

namespace {

// The error's number and text, or "none".
QString ErrorOf(const std::function<void()> &call)
{
    // Only basic::RuntimeError is turned into text; any other exception passes through to the
    // test.
    try {
        call();
    } catch (const basic::RuntimeError &error) {
        // This gives strings such as "1 Invalid Sampling Value", which the tests compare whole.
        return QString::number(error.number()) + QLatin1Char(' ') + error.description();
    }
    return QStringLiteral("none");
}

void Sample(cJpeg &jpeg)
{
    const QImage picture = jpegcheck::MakeTestPicture(24, 16);
    // A 24 x 16 picture taken from the origin; 0 is the success result.
    QCOMPARE(jpeg.SampleHDC(picture, 24, 16, 0, 0), 0);
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a content comparison fails rather
    // than throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class tst_JpegApi : public QObject
{
    Q_OBJECT

private slots:
    void qualityOutOfRange_changesNothing_data();
    void qualityOutOfRange_changesNothing();
    void samplingFactor_checked_data();
    void samplingFactor_checked();
    void commentLength_limitedTo65533();
    void saveFile_emptyName_returns1WritesNothing();
    void saveFile_existingFile_returns2LeavesIt_data();
    void saveFile_existingFile_returns2LeavesIt();
    void saveFile_twice_sameFileUnderBothNames();
    void saveFile_missingFolder_raisesPathNotFound();
    void saveFile_folderOfThatName_returns2();
    void saveFile_nameNotLookedUp_raisesWithReason_data();
    void saveFile_nameNotLookedUp_raisesWithReason();
    void commentOutsideAscii_raisesAndWritesNothing();
    void sampleHdc_noBitmapForEmptyPicture_returns1();
};

void tst_JpegApi::qualityOutOfRange_changesNothing_data()
{
    QTest::addColumn<int>("value");
    // These values lie outside the 1..100 range that other tests use, from 1 as coarsest to 100 as
    // finest.
    QTest::newRow("0") << 0;
    QTest::newRow("101") << 101;
    QTest::newRow("-5") << -5;
}

void tst_JpegApi::qualityOutOfRange_changesNothing()
{
    QFETCH(int, value);
    // An encoder left at its default quality, used as the reference file.
    cJpeg untouched;
    Sample(untouched);
    cJpeg jpeg;
    Sample(jpeg);
    jpeg.SetQuality(value);
    // 75 is the default, and it survives the rejected value.
    QCOMPARE(jpeg.Quality(), 75);
    // Identical bytes show that the rejected value changed neither the quantisation tables nor the
    // coded data.
    QCOMPARE(jpeg.EncodeFile(), untouched.EncodeFile()); // same tables, same coefficients

    // A second round shows that a rejected value also keeps a non-default setting instead of
    // restoring 75.
    jpeg.SetQuality(50);
    jpeg.SetQuality(value);
    QCOMPARE(jpeg.Quality(), 50);
}

void tst_JpegApi::samplingFactor_checked_data()
{
    QTest::addColumn<QList<int>>("factors");
    QTest::addColumn<QString>("error");
    const QString invalid = QStringLiteral("1 Invalid Sampling Value");
    // The six factors are H1, V1, H2, V2, H3, V3. Each must be 1..4, except that components 2 and
    // 3 may both be 0 for grayscale.
    QTest::newRow("all 1") << QList<int> {1, 1, 1, 1, 1, 1} << QStringLiteral("none");
    QTest::newRow("all 4") << QList<int> {4, 4, 4, 4, 4, 4} << QStringLiteral("none");
    QTest::newRow("grayscale") << QList<int> {1, 1, 0, 0, 0, 0} << QStringLiteral("none");
    QTest::newRow("grayscale, unused H1 still checked") << QList<int> {5, 1, 0, 0, 0, 0} << invalid;
    QTest::newRow("H1 0") << QList<int> {0, 1, 1, 1, 1, 1} << invalid;
    QTest::newRow("V1 5") << QList<int> {1, 5, 1, 1, 1, 1} << invalid;
    // A zero for one factor of component 2, without the rest of components 2 and 3 being zero, is
    // refused.
    QTest::newRow("H2 0 alone") << QList<int> {1, 1, 0, 1, 1, 1} << invalid;
    QTest::newRow("V3 5") << QList<int> {2, 2, 1, 1, 1, 5} << invalid;
}

void tst_JpegApi::samplingFactor_checked()
{
    QFETCH(QList<int>, factors);
    QFETCH(QString, error);
    cJpeg jpeg;
    // The short alias keeps the six-argument call on one line inside the lambda.
    const auto &f = factors;
    QCOMPARE(ErrorOf([&] { jpeg.SetSamplingFrequencies(f[0], f[1], f[2], f[3], f[4], f[5]); }), error);
}

void tst_JpegApi::commentLength_limitedTo65533()
{
    cJpeg jpeg;
    QCOMPARE(ErrorOf([&] { jpeg.SetComment(QString(65534, QLatin1Char('c'))); }),
             QStringLiteral("1 Illegal Comment Length"));
    // The refused comment leaves the previous (empty) comment in place.
    QVERIFY(jpeg.Comment().isEmpty());

    jpeg.SetComment(QString(65533, QLatin1Char('c')));
    Sample(jpeg);
    const QList<jpegcheck::Segment> segments = jpegcheck::ReadSegments(jpeg.EncodeFile());
    // value(2) returns a default Segment with marker 0 when the file has fewer segments, so a
    // short file fails the comparison instead of crashing.
    QCOMPARE(segments.value(2).marker, 0xFE);
    // 65533 comment bytes plus the 2 length bytes reach 65535, the largest 16-bit length; the 2
    // marker bytes come on top.
    QCOMPARE(segments.value(2).bytes.size(), 2 + 65535); // the longest segment there is
}

void tst_JpegApi::saveFile_emptyName_returns1WritesNothing()
{
    QTemporaryDir folder;
    // With the temporary folder current, a write under any relative name would land there, which
    // the isEmpty check would catch.
    QDir::setCurrent(folder.path());
    cJpeg jpeg;
    Sample(jpeg);
    QCOMPARE(jpeg.SaveFile(QString()), 1);
    QVERIFY(QDir(folder.path()).isEmpty());
}

void tst_JpegApi::saveFile_existingFile_returns2LeavesIt_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("ordinary") << QStringLiteral("screen1.jpg") << false;
    QTest::newRow("read-only") << QStringLiteral("screen1.jpg") << true;
    QTest::newRow("hidden") << QStringLiteral(".screen1.jpg") << false;
}

void tst_JpegApi::saveFile_existingFile_returns2LeavesIt()
{
    QFETCH(QString, name);
    QFETCH(bool, readOnly);
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    WriteFile(path, "not a picture");
    if (readOnly)
        QFile::setPermissions(path, QFileDevice::ReadOwner);

    cJpeg jpeg;
    Sample(jpeg);
    // 2 means the name is taken, and the earlier contents are left untouched.
    QCOMPARE(jpeg.SaveFile(path), 2);
    QCOMPARE(ReadAll(path), QByteArray("not a picture"));
}

void tst_JpegApi::saveFile_twice_sameFileUnderBothNames()
{
    QTemporaryDir folder;
    cJpeg jpeg;
    Sample(jpeg);
    QCOMPARE(jpeg.SaveFile(folder.filePath(QStringLiteral("a.jpg"))), 0);
    // A second save of the same sample succeeds, so saving does not consume the encoded data.
    QCOMPARE(jpeg.SaveFile(folder.filePath(QStringLiteral("b.jpg"))), 0);
    const QByteArray first = ReadAll(folder.filePath(QStringLiteral("a.jpg")));
    QVERIFY(first.startsWith("\xFF\xD8"));
    QCOMPARE(ReadAll(folder.filePath(QStringLiteral("b.jpg"))), first);
    // The saved file is exactly what EncodeFile returns.
    QCOMPARE(first, jpeg.EncodeFile());
}

void tst_JpegApi::saveFile_missingFolder_raisesPathNotFound()
{
    QTemporaryDir folder;
    cJpeg jpeg;
    Sample(jpeg);
    const QString path = folder.filePath(QStringLiteral("gone/screen1.jpg"));
    // A missing parent folder is raised as error 76 rather than returned as a code.
    QCOMPARE(ErrorOf([&] { jpeg.SaveFile(path); }), QStringLiteral("76 Path not found"));
}

void tst_JpegApi::saveFile_folderOfThatName_returns2()
{
    QTemporaryDir folder;
    // A folder with the target's name counts as a taken name, just like a file.
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("screen1.jpg")));
    cJpeg jpeg;
    Sample(jpeg);
    QCOMPARE(jpeg.SaveFile(folder.filePath(QStringLiteral("screen1.jpg"))), 2);
}

// Only "no such file" is a free name; any other failure of the lookup is an error with its reason,
// never "exists" (2).
void tst_JpegApi::saveFile_nameNotLookedUp_raisesWithReason_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("a name too long") << QString(300, QLatin1Char('n')) + QStringLiteral(".jpg")
                                     << "75 Path/File access error: <path>: File name too long";
    QTest::newRow("a file on the way") << QStringLiteral("plain/a.jpg") << "76 Path not found: <path>: Not a directory";
    QTest::newRow("a loop of links") << QStringLiteral("loop/a.jpg")
                                     << "75 Path/File access error: <path>: Too many levels of symbolic links";
}

void tst_JpegApi::saveFile_nameNotLookedUp_raisesWithReason()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    QTemporaryDir folder;
    WriteFile(folder.filePath(QStringLiteral("plain")), "a file");
    // A link that points at itself, so looking up loop/a.jpg fails because the links never
    // resolve.
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("loop")), folder.filePath(QStringLiteral("loop"))));
    cJpeg jpeg;
    Sample(jpeg);
    const QString path = folder.filePath(name);
    // replace() changes the fetched string in place, and the comparison then uses it.
    QCOMPARE(ErrorOf([&] { jpeg.SaveFile(path); }), error.replace(QStringLiteral("<path>"), path));
}

// One byte per character: what the locale's code page cannot hold in one byte fails the save.
void tst_JpegApi::commentOutsideAscii_raisesAndWritesNothing()
{
    QTemporaryDir folder;
    cJpeg jpeg;
    // The text ends with accented letters that lie outside ASCII.
    jpeg.SetComment(QStringLiteral("Emberhold \u00e9t\u00e9"));
    Sample(jpeg);
    const QString path = folder.filePath(QStringLiteral("a.jpg"));
    QCOMPARE(ErrorOf([&] { jpeg.SaveFile(path); }), QStringLiteral("6 Overflow"));
    // A failed save leaves no partial file behind.
    QVERIFY(!QFile::exists(path));
}

void tst_JpegApi::sampleHdc_noBitmapForEmptyPicture_returns1()
{
    const QImage picture = jpegcheck::MakeTestPicture(8, 8);
    cJpeg jpeg;
    // Zero width and negative height are both refused with 1.
    QCOMPARE(jpeg.SampleHDC(picture, 0, 8, 0, 0), 1);
    QCOMPARE(jpeg.SampleHDC(picture, 8, -1, 0, 0), 1);
    // 70000 is above 65535, the largest value in a 16-bit frame-header field.
    QCOMPARE(jpeg.SampleHDC(picture, 70000, 8, 0, 0), 1); // beyond what a frame header holds
    // After only failed samples there is nothing to encode, and EncodeFile raises error 9.
    QCOMPARE(ErrorOf([&] { jpeg.EncodeFile(); }), QStringLiteral("9 Subscript out of range"));
}

QTEST_GUILESS_MAIN(tst_JpegApi)
#include "tst_jpegapi.moc"
