#include "common/platform/store/IniDocument.h"
#include "common/basic/RuntimeError.h"
#include "common/platform/store/Settings.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace platform;

class tst_Settings : public QObject
{
    Q_OBJECT

private:
    const QString app = QStringLiteral("Tarvel Explorer Standard");
    const QString section = QStringLiteral("Settings");

    void writeRaw(const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(SettingsFilePath(app)).absolutePath());
        QFile file(SettingsFilePath(app));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray readRaw()
    {
        QFile file(SettingsFilePath(app));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init() { QFile::remove(SettingsFilePath(app)); }

    void filePath_isUnderXdgConfigHome()
    {
        QCOMPARE(SettingsFilePath(app), qEnvironmentVariable("XDG_CONFIG_HOME") + "/tarvel/Tarvel Explorer Standard.ini");
    }

    void missingValue_givesDefault()
    {
        QCOMPARE(ReadSetting(app, section, "Caption", "fallback"), QString("fallback"));
        WriteSetting(app, section, "Other", "x");
        QCOMPARE(ReadSetting(app, section, "Caption", "fallback"), QString("fallback"));
        QCOMPARE(ReadSetting(app, "Elsewhere", "Other", "d"), QString("d"));
    }

    void writeThenRead_roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks kept") << QString("  spaced out  ");
        QTest::newRow("separators") << QString("a=b;c,d [x] #y");
        QTest::newRow("line ends and backslashes") << QString("one\r\ntwo\nthree\\n\\");
        QTest::newRow("non-ASCII") << QString::fromUtf8("Zo\u00eb \U0001F525 \u4e2d");
        QTest::newRow("100000 characters") << QString(100000, QChar('x'));
    }
    void writeThenRead_roundTrip()
    {
        QFETCH(QString, text);
        WriteSetting(app, section, "Caption", text);
        QCOMPARE(ReadSetting(app, section, "Caption", "default"), text);
    }

    void write_replacesValueAndKeepsOthers()
    {
        WriteSetting(app, section, "Loading", "1");
        WriteSetting(app, section, "Music", "1");
        WriteSetting(app, section, "Loading", "0");
        WriteSetting(app, "Other", "Loading", "9");
        QCOMPARE(ReadSetting(app, section, "Loading"), QString("0"));
        QCOMPARE(ReadSetting(app, section, "Music"), QString("1"));
        QCOMPARE(ReadSetting(app, "Other", "Loading"), QString("9"));
        QCOMPARE(readRaw().count("Loading="), 2);
    }

    void keysAndSections_ignoreLetterCase()
    {
        WriteSetting(app, section, "AccountName", "Bob");
        QCOMPARE(ReadSetting(app, "SETTINGS", "accountname"), QString("Bob"));
        WriteSetting(app, "settings", "ACCOUNTNAME", "Ann");
        QCOMPARE(ReadSetting(app, section, "AccountName"), QString("Ann"));
    }

    void badFile_givesDefaultsOrStoredText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expectedCaption");
        QTest::newRow("garbage lines") << QByteArray("\x01\x02garbage\n=novalue\n[Settings\n[Settings]\nCaption=Kept\n;x=y\n")
                                       << QString("Kept");
        QTest::newRow("invalid UTF-8") << QByteArray("[Settings]\nCaption=A\xff\xfe" "B\n") << QString::fromUtf8("A\uFFFD\uFFFDB");
        QTest::newRow("very long value") << ("[Settings]\nCaption=" + QByteArray(2'000'000, 'v') + "\n")
                                         << QString(2'000'000, QChar('v'));
        QTest::newRow("binary junk") << QByteArray("\0\0\0\xff\xfe[\x80]\n\0=\0", 14) << QString("default");
        QTest::newRow("CR LF file") << QByteArray("[Settings]\r\nCaption=Win\r\n") << QString("Win");
        QTest::newRow("no section") << QByteArray("Caption=Loose\n") << QString("default");
    }
    void badFile_givesDefaultsOrStoredText()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expectedCaption);
        writeRaw(content);
        QCOMPARE(ReadSetting(app, section, "Caption", "default"), expectedCaption);
    }

    void write_keepsLinesItDoesNotUnderstand()
    {
        writeRaw("junk line\n[Settings]\n; a note\nCaption=Old\n");
        WriteSetting(app, section, "Music", "1");
        const QByteArray after = readRaw();
        QVERIFY(after.contains("junk line\n"));
        QVERIFY(after.contains("; a note\n"));
        QVERIFY(after.contains("Caption=Old\n"));
        QCOMPARE(ReadSetting(app, section, "Music"), QString("1"));
    }

    void write_whenFileCannotBeWritten_isRuntimeError()
    {
        // A folder where the file should be.
        QDir().mkpath(SettingsFilePath(app));
        try {
            WriteSetting(app, section, "Loading", "1");
            QFAIL("no error");
        } catch (const RuntimeError &error) {
            QCOMPARE(error.number(), int(ErrPathFileAccess));
        }
        QCOMPARE(ReadSetting(app, section, "Loading", "d"), QString("d"));
        QDir(SettingsFilePath(app)).removeRecursively();
    }

    void readAsNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("one") << "1" << 1.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("False") << "False" << 0.0;
        QTest::newRow("True") << "True" << 0.0;
        QTest::newRow("leading blanks") << "  12" << 12.0;
        QTest::newRow("trailing text") << "7abc" << 7.0;
        QTest::newRow("negative") << "-1" << -1.0;
        QTest::newRow("fraction") << "2.5x" << 2.5;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("text first") << "x1" << 0.0;
        QTest::newRow("huge") << "99999999999999999999" << 1e20;
    }
    void readAsNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(ReadAsNumber(text), expected);
    }

    void readAsTruthValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("expected");
        QTest::newRow("True") << "True" << true << true;
        QTest::newRow("False") << "False" << true << false;
        QTest::newRow("lower case") << "true" << true << true;
        QTest::newRow("capitals") << "FALSE" << true << false;
        QTest::newRow("one") << "1" << true << true;
        QTest::newRow("zero") << "0" << true << false;
        QTest::newRow("minus one") << "-1" << true << true;
        QTest::newRow("fraction") << "0.5" << true << true;
        QTest::newRow("Random") << "Random" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("yes") << "yes" << false << false;
        QTest::newRow("inf") << "inf" << false << false;
        QTest::newRow("number then text") << "1x" << false << false;
    }
    void readAsTruthValue()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, expected);
        try {
            QCOMPARE(ReadAsTruthValue(text), expected);
            QVERIFY(valid);
        } catch (const RuntimeError &error) {
            QVERIFY(!valid);
            QCOMPARE(error.number(), int(ErrTypeMismatch));
        }
    }
};

QTEST_GUILESS_MAIN(tst_Settings)
#include "tst_settings.moc"
