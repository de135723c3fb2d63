#include "common/platform/shell/Icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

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

QColor colourOf(const QIcon &icon)
{
    return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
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

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

void tst_ExtractIcon::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString tst_ExtractIcon::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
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
    QTest::newRow("ico holds one icon") << fixture("red.ico") << 1 << QColor();
    QTest::newRow("png") << fixture("green.png") << 0 << QColor(Qt::green);
    QTest::newRow("png holds one icon") << fixture("green.png") << 1 << QColor();
    QTest::newRow("PE32+ first group") << generated("icons64.dll") << 0 << QColor(Qt::red);
    QTest::newRow("PE32+ second group") << generated("icons64.dll") << 1 << QColor(Qt::blue);
    QTest::newRow("PE32+ no third group") << generated("icons64.dll") << 2 << QColor();
    QTest::newRow("PE32 first group") << generated("icons32.dll") << 0 << QColor(Qt::red);
    QTest::newRow("PE without an icon group") << generated("noicon64.dll") << 0 << QColor();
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
    const QList<QSize> sizes = platform::ExtractIcon(fixture("red.ico"), 0).availableSizes();
    QVERIFY2(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)), qPrintable(QDebug::toString(sizes)));
}

void tst_ExtractIcon::contentDecides_notTheName_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QColor>("colour");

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
    QRandomGenerator random(7);
    for (char &byte : garbage)
        byte = char(random.bounded(256));
    const QByteArray dll = readFile(generated("icons64.dll"));
    const QByteArray ico = readFile(fixture("red.ico"));

    QTest::newRow("missing") << "missing.ico" << QByteArray();
    QTest::newRow("empty") << "empty.ico" << QByteArray("");
    QTest::newRow("garbage") << "garbage.exe" << garbage;
    QTest::newRow("garbage after MZ") << "garbage.dll" << QByteArray("MZ") + garbage;
    QTest::newRow("text") << "notes.ico" << QByteArray("this is not an icon\n");
    if (!dll.isEmpty()) {
        QTest::newRow("PE cut after its headers") << "cut.dll" << dll.left(0x200);
        QTest::newRow("PE cut in its resources") << "cut2.dll" << dll.left(0x900);
    }
    QTest::newRow("ico cut in its directory") << "cut.ico" << ico.left(10);
    QTest::newRow("ico cut in its first picture") << "cut2.ico" << ico.left(40);
}

void tst_ExtractIcon::unusableFile_givesNullIcon()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = bytes.isNull() ? m_dir.filePath(name) : write(name, bytes);
    QVERIFY(platform::ExtractIcon(path, 0).isNull());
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
