/*
 * Tests platform::pe::IconFileFromGroup, which takes the bytes of a PE image and a group index and
 * returns an ICO file or an empty array. Linked DLL fixtures check group order and picture counts.
 * Images from MakeTestPeImage, each damaged in one field by a Breakage, must give nothing.
 * Truncated and random inputs must give nothing or a whole ICO file. Results are checked by
 * isWholeIcoFile and by decoding them with Qt's ico image reader.
 */
#include "common/platform/shell/PeIconReader.h"
#include "tests/common/shell/TestPeImage.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <QtTest>

using Breakage = void (*)(TestPeImage &);
// Registers the function-pointer type so that it can be a QTest data column.
Q_DECLARE_METATYPE(Breakage)

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString generated(const QString &name)
{
    return QStringLiteral(TARVEL_GENERATED_FIXTURES_DIR "/icons/") + name;
}

// The only picture of blue.ico: a 16x16 32-bit DIB.
QByteArray bluePicture()
{
    const QByteArray ico = readFile(QStringLiteral(TARVEL_FIXTURES_DIR "/icons/blue.ico"));
    // The first directory entry begins after the 6-byte header: its byte count sits at 6+8 and its
    // offset at 6+12.
    const quint32 size = qFromLittleEndian<quint32>(ico.constData() + 14);
    const quint32 offset = qFromLittleEndian<quint32>(ico.constData() + 18);
    return ico.mid(offset, size);
}

struct Decoded
{
    int pictures = 0;
    QColor firstColour;
};

// Takes the array by value because QBuffer needs a non-const QByteArray to point at.
Decoded decodeIco(QByteArray ico)
{
    QBuffer buffer(&ico);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "ico");
    const QImage first = reader.read();
    // imageCount is asked after the first read; a failed read gives an invalid colour.
    return {reader.imageCount(), first.isNull() ? QColor() : first.pixelColor(8, 8)};
}

// The ICO header and directory are whole and every picture lies inside the file.
bool isWholeIcoFile(const QByteArray &ico)
{
    // A reserved word of 0 and a type of 1 start an ICO file.
    if (ico.size() < 6 || !ico.startsWith(QByteArray("\0\0\1\0", 4)))
        return false;
    const int count = qFromLittleEndian<quint16>(ico.constData() + 4);
    if (count == 0 || ico.size() < 6 + 16 * count)
        return false;
    for (int i = 0; i < count; ++i) {
        const char *entry = ico.constData() + 6 + 16 * i;
        const qint64 size = qFromLittleEndian<quint32>(entry + 8);
        const qint64 offset = qFromLittleEndian<quint32>(entry + 12);
        // Size and offset are held in 64 bits, so their sum cannot wrap around before it is
        // compared with the file size.
        if (size == 0 || offset + size > ico.size())
            return false;
    }
    return true;
}

} // namespace

class tst_PeIconReader : public QObject
{
    Q_OBJECT

private slots:
    void linkedImage_givesGroupInDirectoryOrder_data();
    void linkedImage_givesGroupInDirectoryOrder();
    void builtImage_givesItsIcon_data();
    void builtImage_givesItsIcon();
    void brokenImage_givesNothing_data();
    void brokenImage_givesNothing();
    void truncatedLinkedImage_givesNothingOrWholeIcoFile();
    void truncatedBuiltImage_givesNothing();
    void randomBytesAfterMz_giveNothing();
};

void tst_PeIconReader::linkedImage_givesGroupInDirectoryOrder_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<QColor>("colour");

    // The resource directory lists named entries before numbered ones. So index 0 is the named,
    // red, two-picture group and index 1 the numbered blue one.
    QTest::newRow("PE32+ named group first") << "icons64.dll" << 0 << 2 << QColor(Qt::red);
    QTest::newRow("PE32+ numbered group second") << "icons64.dll" << 1 << 1 << QColor(Qt::blue);
    QTest::newRow("PE32+ no third group") << "icons64.dll" << 2 << 0 << QColor();
    QTest::newRow("PE32 named group first") << "icons32.dll" << 0 << 2 << QColor(Qt::red);
    QTest::newRow("PE32 numbered group second") << "icons32.dll" << 1 << 1 << QColor(Qt::blue);
    QTest::newRow("PE32+ negative index") << "icons64.dll" << -1 << 0 << QColor();
    QTest::newRow("resources without an icon group") << "noicon64.dll" << 0 << 0 << QColor();
}

void tst_PeIconReader::linkedImage_givesGroupInDirectoryOrder()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(int, pictures);
    QFETCH(QColor, colour);
    const QByteArray image = readFile(generated(file));
    if (image.isEmpty())
        QSKIP("PE fixture not made (binutils-mingw-w64-x86-64 missing at configure time)");

    const QByteArray ico = platform::pe::IconFileFromGroup(image, index);
    // A row with zero pictures requires an empty array.
    if (pictures == 0) {
        QVERIFY(ico.isEmpty());
        return;
    }
    QVERIFY(isWholeIcoFile(ico));
    const Decoded decoded = decodeIco(ico);
    QCOMPARE(decoded.pictures, pictures);
    QCOMPARE(decoded.firstColour, colour);
}

void tst_PeIconReader::builtImage_givesItsIcon_data()
{
    QTest::addColumn<bool>("pe32Plus");
    QTest::newRow("PE32") << false;
    QTest::newRow("PE32+") << true;
}

void tst_PeIconReader::builtImage_givesItsIcon()
{
    QFETCH(bool, pe32Plus);
    // Index 0 is the only group the built image has.
    const QByteArray ico = platform::pe::IconFileFromGroup(MakeTestPeImage(pe32Plus, bluePicture()).bytes, 0);
    const Decoded decoded = decodeIco(ico);
    QCOMPARE(decoded.pictures, 1);
    QCOMPARE(decoded.firstColour, QColor(Qt::blue));
}

void tst_PeIconReader::brokenImage_givesNothing_data()
{
    QTest::addColumn<bool>("pe32Plus");
    QTest::addColumn<Breakage>("breakage");

    // Each breakage overwrites one field of an otherwise whole image, and every one must make the
    // reader return an empty array, for PE32 and PE32+ alike.
    const QList<QPair<const char *, Breakage>> breakages = {
        {"PE header offset beyond the file", [](TestPeImage &pe) { pe.put32(0x3c, 0x7ffffff0); }},
        {"unknown optional header magic", [](TestPeImage &pe) { pe.put16(pe.optionalHeader, 0x0107); }},
        {"optional header too short for the resource slot",
         [](TestPeImage &pe) { pe.put16(pe.optionalHeader - 4, 8); }},
        {"no resource slot", [](TestPeImage &pe) { pe.put32(pe.directoryCount, 2); }},
        {"section count beyond the file", [](TestPeImage &pe) { pe.put16(0x46, 0xffff); }},
        {"section raw data beyond the file", [](TestPeImage &pe) { pe.put32(pe.sectionHeader + 20, 0xffffff00); }},
        {"section raw size beyond the file",
         [](TestPeImage &pe) {
             // The icon size is raised too, so that the icon still fits inside the claimed section
             // and only the section reaching past the file can refuse it.
             pe.put32(pe.sectionHeader + 16, 0xffffffff);
             pe.put32(pe.iconDataEntry + 4, 0x7fffffff);
         }},
        {"root entry count beyond the tree", [](TestPeImage &pe) { pe.put16(pe.rootDirectory + 14, 0xffff); }},
        {"group type points back at the root", [](TestPeImage &pe) { pe.put32(pe.groupTypeEntry + 4, 0x80000000u); }},
        {"group type entry is data, not a directory", [](TestPeImage &pe) { pe.put32(pe.groupTypeEntry + 4, 0x90); }},
        {"subdirectory offset beyond the tree", [](TestPeImage &pe) { pe.put32(pe.groupTypeEntry + 4, 0xfffffff0); }},
        {"icon data RVA beyond every section", [](TestPeImage &pe) { pe.put32(pe.iconDataEntry, 0x7fff0000); }},
        {"icon data size beyond the section", [](TestPeImage &pe) { pe.put32(pe.iconDataEntry + 4, 0xffffffff); }},
        {"group lists more pictures than it holds", [](TestPeImage &pe) { pe.put16(pe.groupData + 4, 0xffff); }},
        {"group names an icon the file lacks", [](TestPeImage &pe) { pe.put16(pe.groupData + 18, 2); }},
        {"group lists no picture", [](TestPeImage &pe) { pe.put16(pe.groupData + 4, 0); }},
    };
    for (bool pe32Plus : {false, true}) {
        for (const auto &[name, breakage] : breakages)
            QTest::addRow("%s %s", pe32Plus ? "PE32+" : "PE32", name) << pe32Plus << breakage;
    }
}

void tst_PeIconReader::brokenImage_givesNothing()
{
    QFETCH(bool, pe32Plus);
    QFETCH(Breakage, breakage);
    // A fresh image for each row, so breakages never add up.
    TestPeImage pe = MakeTestPeImage(pe32Plus, bluePicture());
    breakage(pe);
    QCOMPARE(platform::pe::IconFileFromGroup(pe.bytes, 0), QByteArray());
}

void tst_PeIconReader::truncatedLinkedImage_givesNothingOrWholeIcoFile()
{
    const QByteArray image = readFile(generated(QStringLiteral("icons64.dll")));
    if (image.isEmpty())
        QSKIP("PE fixture not made (binutils-mingw-w64-x86-64 missing at configure time)");
    // Every prefix of the DLL, from empty to one byte short.
    for (qsizetype length = 0; length < image.size(); ++length) {
        const QByteArray ico = platform::pe::IconFileFromGroup(image.left(length), 0);
        if (!ico.isEmpty() && !isWholeIcoFile(ico))
            QFAIL(qPrintable(QStringLiteral("cut at %1 gave a broken ICO file").arg(length)));
    }
    // Without the section table nothing can be found.
    QVERIFY(platform::pe::IconFileFromGroup(image.left(0x200), 0).isEmpty());
}

void tst_PeIconReader::truncatedBuiltImage_givesNothing()
{
    // Its only picture is the file's last bytes, so any cut loses it.
    const QByteArray image = MakeTestPeImage(true, bluePicture()).bytes;
    for (qsizetype length = 0; length < image.size(); ++length)
        QVERIFY2(platform::pe::IconFileFromGroup(image.left(length), 0).isEmpty(), qPrintable(QString::number(length)));
}

void tst_PeIconReader::randomBytesAfterMz_giveNothing()
{
    // The fixed seed keeps the 2000 inputs the same on each run. Lengths run from 2 to 4095 bytes,
    // so the forced "MZ" always fits.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 2000; ++round) {
        QByteArray bytes(random.bounded(2, 4096), '\0');
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        bytes[0] = 'M';
        bytes[1] = 'Z';
        QVERIFY(platform::pe::IconFileFromGroup(bytes, 0).isEmpty());
    }
}

QTEST_GUILESS_MAIN(tst_PeIconReader)
#include "tst_peiconreader.moc"
