/*
 * Tests platform::ExtractIcon on ICO, PNG and PE files on disk. It covers the icon at an index,
 * the sizes an ICO keeps, the file type read from content rather than extension, and null icons
 * for missing, cut or random files. It also bounds time and memory for small files that name huge
 * pictures. Fixtures come from the source tree and the build; when the PE fixtures were not made,
 * their rows skip. Files the tests build are written into m_dir, memory is read from /proc/self,
 * and main runs everything under a GUI application.
 */
#include "common/platform/shell/Icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <malloc.h>

namespace {

QString fixture(const QString &name)
{
    return QStringLiteral(TARVEL_FIXTURES_DIR "/icons/") + name;
}

QString generated(const QString &name)
{
    return QStringLiteral(TARVEL_GENERATED_FIXTURES_DIR "/icons/") + name;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The centre pixel of the icon's 16x16 pixmap stands for the icon's colour.
QColor colourOf(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
}

// The reflected CRC-32 that PNG chunks carry, computed bit by bit with polynomial 0xEDB88320. 0u -
// (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is XORed in
// only then.
quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// A one-colour PNG of any size: large pictures compress to almost nothing.
QByteArray solidPng(int width, int height)
{
    const auto chunk = [](const QByteArray &kind, const QByteArray &payload) {
        // A PNG chunk is the big-endian payload length, the type, the payload, and a CRC over type
        // and payload but not over the length.
        return bigEndian(quint32(payload.size())) + kind + payload + bigEndian(crc32(kind + payload));
    };
    QByteArray header = bigEndian(quint32(width)) + bigEndian(quint32(height));
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    // Each row is a filter byte followed by three 0x40 bytes per pixel. A 4000x4000 picture is
    // 4000 rows of 12001 bytes, about 48 MB before compression.
    QByteArray row(1 + 3 * width, '\x40');
    row[0] = 0; // no filter
    QByteArray rows;
    rows.reserve(row.size() * height);
    for (int y = 0; y < height; ++y)
        rows += row;
    const QByteArray zlib = qCompress(rows, 9).mid(4); // qCompress puts the length first
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", zlib) + chunk("IEND", {});
}

// An ICO whose entries all claim `claimed` pixels and point at the given pictures in turn.
QByteArray icoOf(int entries, int claimed, const QList<QByteArray> &pictures)
{
    // A 6-byte header (type 1 at offset 2, entry count at 4), then one 16-byte entry per icon.
    // Each picture is appended only once, after the directory.
    QByteArray ico(6 + 16 * entries, '\0');
    qToLittleEndian<quint16>(1, ico.data() + 2);
    qToLittleEndian<quint16>(quint16(entries), ico.data() + 4);
    QList<quint32> offsets;
    for (const QByteArray &picture : pictures) {
        offsets << quint32(ico.size());
        ico += picture;
    }
    for (int i = 0; i < entries; ++i) {
        char *entry = ico.data() + 6 + 16 * i;
        // Width and height are one byte each, so claiming 256 and claiming 0 both write 0.
        entry[0] = entry[1] = char(claimed % 256);
        qToLittleEndian<quint16>(1, entry + 4);
        qToLittleEndian<quint16>(32, entry + 6);
        // Entries cycle through the pictures, so 16 entries over one picture cost that picture's
        // bytes only once.
        qToLittleEndian<quint32>(quint32(pictures[i % pictures.size()].size()), entry + 8);
        qToLittleEndian<quint32>(offsets[i % pictures.size()], entry + 12);
    }
    return ico;
}

// A line of /proc/self/status in KB ("VmRSS", "VmHWM"), or -1.
long statusKilobytes(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Lines read like "VmRSS:   1234 kB"; the first word after the colon is the number.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name) + ':'))
            return line.mid(qstrlen(name) + 1).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// Starts counting the peak memory afresh; the current resident size in KB.
long resetPeakMemory()
{
    ::malloc_trim(0);
    // malloc_trim returns freed heap to the system first. Writing 5 to clear_refs then resets the
    // peak resident size, VmHWM, so a later VmHWM minus the VmRSS returned here counts only what
    // follows. If clear_refs cannot be opened, the old peak stays.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    return statusKilobytes("VmRSS");
}

} // namespace

class tst_ExtractIcon : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void file_givesIconAtIndex_data();
    void file_givesIconAtIndex();
    void icoFile_keepsEverySize();
    void contentDecides_notTheName_data();
    void contentDecides_notTheName();
    void unusableFile_givesNullIcon_data();
    void unusableFile_givesNullIcon();
    void hugePictures_areNotDecoded_data();
    void hugePictures_areNotDecoded();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

void tst_ExtractIcon::initTestCase()
{
    // Every file a test writes lives in m_dir, so it must exist before any test runs.
    QVERIFY(m_dir.isValid());
}

QString tst_ExtractIcon::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A failed or short write stops the whole run, since a half-written file would test something
    // other than the row names.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void tst_ExtractIcon::file_givesIconAtIndex_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<QColor>("colour"); // invalid: a null icon

    QTest::newRow("ico") << fixture("red.ico") << 0 << QColor(Qt::red);
    // Index 1 in a single-picture file gives a null icon rather than the first picture.
    QTest::newRow("ico holds one icon") << fixture("red.ico") << 1 << QColor();
    QTest::newRow("png") << fixture("green.png") << 0 << QColor(Qt::green);
    QTest::newRow("png holds one icon") << fixture("green.png") << 1 << QColor();
    // In the DLLs the index counts icon groups, not pictures: the first group is red and the
    // second blue.
    QTest::newRow("PE32+ first group") << generated("icons64.dll") << 0 << QColor(Qt::red);
    QTest::newRow("PE32+ second group") << generated("icons64.dll") << 1 << QColor(Qt::blue);
    QTest::newRow("PE32+ no third group") << generated("icons64.dll") << 2 << QColor();
    QTest::newRow("PE32 first group") << generated("icons32.dll") << 0 << QColor(Qt::red);
    QTest::newRow("PE without an icon group") << generated("noicon64.dll") << 0 << QColor();
    // A negative index gives a null icon.
    QTest::newRow("negative index") << fixture("red.ico") << -1 << QColor();
}

void tst_ExtractIcon::file_givesIconAtIndex()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(QColor, colour);
    if (!QFile::exists(file))
        QSKIP("PE fixture not made (binutils-mingw-w64-x86-64 missing at configure time)");

    const QIcon icon = platform::ExtractIcon(file, index);
    QCOMPARE(icon.isNull(), !colour.isValid());
    if (colour.isValid())
        QCOMPARE(colourOf(icon), colour);
}

void tst_ExtractIcon::icoFile_keepsEverySize()
{
    // One call must keep every picture of the ICO, at least 16x16 and 32x32, not just the first.
    const QList<QSize> sizes = platform::ExtractIcon(fixture("red.ico"), 0).availableSizes();
    QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)), qPrintable(QDebug::toString(sizes)));
}

void tst_ExtractIcon::contentDecides_notTheName_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");

    // Each file is copied under a misleading name, so only its bytes can tell what it is.
    QTest::newRow("png named .exe") << fixture("green.png") << "picture.exe" << QColor(Qt::green);
    QTest::newRow("png named .ico") << fixture("green.png") << "picture.ico" << QColor(Qt::green);
    QTest::newRow("ico without extension") << fixture("red.ico") << "picture" << QColor(Qt::red);
    QTest::newRow("dll named .ico") << generated("icons64.dll") << "library.ico" << QColor(Qt::red);
    QTest::newRow("dll named .png") << generated("icons64.dll") << "library.png" << QColor(Qt::red);
}

void tst_ExtractIcon::contentDecides_notTheName()
{
    QFETCH(QString, source);
    QFETCH(QString, name);
    QFETCH(QColor, colour);
    const QByteArray bytes = readFile(source);
    if (bytes.isEmpty())
        QSKIP("PE fixture not made (binutils-mingw-w64-x86-64 missing at configure time)");

    const QIcon icon = platform::ExtractIcon(write(name, bytes), 0);
    QVERIFY(!icon.isNull());
    QCOMPARE(colourOf(icon), colour);
}

void tst_ExtractIcon::unusableFile_givesNullIcon_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // written to name; a null array writes nothing

    QByteArray garbage(4096, '\0');
    // Seed 7 makes the garbage the same on every run.
    QRandomGenerator random(7);
    for (char &byte : garbage)
        byte = char(random.bounded(256));
    const QByteArray dll = readFile(generated("icons64.dll"));
    const QByteArray ico = readFile(fixture("red.ico"));

    QTest::newRow("missing") << "missing.ico" << QByteArray();
    QTest::newRow("empty") << "empty.ico" << QByteArray("");
    QTest::newRow("garbage") << "garbage.exe" << garbage;
    // The "MZ" start makes the bytes look like a PE image past the first check.
    QTest::newRow("garbage after MZ") << "garbage.dll" << QByteArray("MZ") + garbage;
    QTest::newRow("text") << "notes.ico" << QByteArray("this is not an icon\n");
    if (!dll.isEmpty()) {
        // Cuts of the linked DLL fixture: 0x200 bytes keep little beyond its headers, 0x900 bytes
        // reach into its resources.
        QTest::newRow("PE cut after its headers") << "cut.dll" << dll.left(0x200);
        QTest::newRow("PE cut in its resources") << "cut2.dll" << dll.left(0x900);
    }
    // Ten bytes keep the 6-byte header but not a whole 16-byte entry; forty bytes stop inside the
    // first picture.
    QTest::newRow("ico cut in its directory") << "cut.ico" << ico.left(10);
    QTest::newRow("ico cut in its first picture") << "cut2.ico" << ico.left(40);
}

void tst_ExtractIcon::unusableFile_givesNullIcon()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    // A null array means the file is never written, so the path names a missing file.
    // QByteArray("") is empty but not null and writes an empty file.
    const QString path = bytes.isNull() ? m_dir.filePath(name) : write(name, bytes);
    QVERIFY(platform::ExtractIcon(path, 0).isNull());
}

// A small file that names one huge picture many times (a decompression bomb) costs neither time
// nor memory: pictures are measured from their headers and never decoded beyond the limit.
void tst_ExtractIcon::hugePictures_areNotDecoded_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QSize>>("sizes"); // empty: a null icon

    const QByteArray huge = solidPng(4000, 4000);
    const QByteArray ico = readFile(fixture("red.ico"));
    // red.ico's 16x16 picture: its first entry's bytes.
    const QByteArray small = ico.mid(qFromLittleEndian<quint32>(ico.constData() + 18),
                                     qFromLittleEndian<quint32>(ico.constData() + 14));
    // A claimed size of 0 stands for 256 in the ICO directory byte, while the PNG itself says
    // 4000x4000.
    QTest::newRow("16 entries, one 4000x4000 PNG") << icoOf(16, 0, {huge}) << QList<QSize> {};
    QTest::newRow("the directory says 16x16") << icoOf(16, 16, {huge}) << QList<QSize> {};
    // The small picture must still come through; only the huge one is dropped.
    QTest::newRow("beside a 16x16 picture") << icoOf(16, 16, {huge, small}) << QList<QSize> {QSize(16, 16)};
    QTest::newRow("a 4000x4000 PNG file") << huge << QList<QSize> {};
    // A 1024x1024 picture is kept, so the limit lies above that size.
    QTest::newRow("1024x1024 PNG file") << solidPng(1024, 1024) << QList<QSize> {QSize(1024, 1024)};
}

void tst_ExtractIcon::hugePictures_areNotDecoded()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QSize>, sizes);
    // The files must be small on disk, so any cost in time or memory comes from decoding, not
    // reading.
    QVERIFY(bytes.size() < 200 * 1024);
    const QString path = write(QStringLiteral("bomb.ico"), bytes);
    const long before = resetPeakMemory();
    QElapsedTimer clock;
    clock.start();
    const QIcon icon = platform::ExtractIcon(path, 0);
    const qint64 elapsed = clock.elapsed();
    const long grownKb = statusKilobytes("VmHWM") - before;
    qInfo("%s: %lld ms, peak memory grew %ld KB", QTest::currentDataTag(), elapsed, grownKb);
    QCOMPARE(icon.availableSizes(), sizes);
    QVERIFY2(elapsed < 1000, qPrintable(QString::number(elapsed)));
    // Decoded at 4 bytes a pixel, one 4000x4000 picture would take 64000000 bytes, about 62500 KB,
    // well over the 32768 KB allowed.
    QVERIFY2(grownKb < 32 * 1024, qPrintable(QString::number(grownKb)));
}

int main(int argc, char *argv[])
{
    // Pixmaps need a GUI application; the pictures need no screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    tst_ExtractIcon test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_extracticon.moc"
