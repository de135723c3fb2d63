/*
 * Tests the per-application INI settings store, whose values ReadSetting and WriteSetting address
 * by application, section and key in one file under XDG_CONFIG_HOME. init deletes that file and
 * clears recorded problems before every test and every data row, so each case starts with no file.
 * writeRaw and readRaw plant and inspect exact bytes without going through the store. The tests
 * cover round trips, case-blind names, rewriting only on change, byte-exact keeping of untouched
 * lines through IniDocument, and paths that cannot be read, which must be reported once through
 * the SettingsReporter and never written. ReadAsNumber and ReadAsTruthValue are checked as
 * conversions of stored text.
 */
#include "common/basic/RuntimeError.h"
#include "common/platform/store/IniDocument.h"
#include "common/platform/store/Settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace basic;

class tst_Settings : public QObject
{
    Q_OBJECT

private:
    const QString app = QStringLiteral("Tarvel Explorer Standard");
    const QString section = QStringLiteral("Settings");

    // The folder is made first because init deletes only the file, and an earlier test may have
    // removed the folder.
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
        // Returns an empty array when the file cannot be opened, for example when it does not
        // exist.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void init()
    {
        QFile::remove(SettingsFilePath(app));
        // Clears what was recorded about unreadable files, so the report-once rule starts fresh in
        // every case.
        ResetSettingsProblems();
    }

    void filePath_isUnderXdgConfigHome()
    {
        // The application name becomes the file name unchanged, spaces included, inside a fixed
        // subfolder.
        QCOMPARE(SettingsFilePath(app),
                 qEnvironmentVariable("XDG_CONFIG_HOME") + "/tarvel/Tarvel Explorer Standard.ini");
    }

    void missingValue_givesDefault()
    {
        // The default applies in three cases: when there is no file, when the file lacks the key,
        // and when the section is absent.
        QCOMPARE(ReadSetting(app, section, "Caption", "fallback"), QString("fallback"));
        WriteSetting(app, section, "Other", "x");
        QCOMPARE(ReadSetting(app, section, "Caption", "fallback"), QString("fallback"));
        QCOMPARE(ReadSetting(app, "Elsewhere", "Other", "d"), QString("d"));
    }

    void writeThenRead_roundTrip_data()
    {
        QTest::addColumn<QString>("text");
        // Even an empty value is stored, so reading back must not return "default".
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks kept") << QString("  spaced out  ");
        QTest::newRow("separators") << QString("a=b;c,d [x] #y");
        // CR, LF and backslashes have to be stored so they do not end or change the line, and they
        // must read back exactly.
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
        // "Loading=" appears exactly twice, once per section. Replacing a value edits its line
        // instead of adding a second one.
        QCOMPARE(readRaw().count("Loading="), 2);
    }

    // A file replaced by a write gets a new inode; an unchanged value leaves the file alone.
    void write_ofTheSameText_leavesTheFile()
    {
        // The inode identifies the file object. A missing file gives 0.
        const auto inode = [this] {
            struct stat info
            {
            };
            return ::stat(QFile::encodeName(SettingsFilePath(app)).constData(), &info) == 0 ? info.st_ino : 0;
        };
        WriteSetting(app, section, "AccountName", "Hero");
        const auto first = inode();
        QVERIFY(first != 0);
        // Writing the same text again must not replace the file, so the inode stays the same.
        WriteSetting(app, section, "AccountName", "Hero");
        QCOMPARE(inode(), first);
        // Changed text replaces the file with a new object instead of editing it in place.
        WriteSetting(app, section, "AccountName", "Other");
        QVERIFY(inode() != first);
        QCOMPARE(ReadSetting(app, section, "AccountName"), QString("Other"));
        // A value never stored is written even when it is empty.
        WriteSetting(app, section, "Icon", "");
        QVERIFY(readRaw().contains("Icon="));
    }

    void keysAndSections_ignoreLetterCase()
    {
        WriteSetting(app, section, "AccountName", "Bob");
        // Section and key lookups ignore case, and a write in different letters replaces the
        // existing value.
        QCOMPARE(ReadSetting(app, "SETTINGS", "accountname"), QString("Bob"));
        WriteSetting(app, "settings", "ACCOUNTNAME", "Ann");
        QCOMPARE(ReadSetting(app, section, "AccountName"), QString("Ann"));
    }

    void badFile_givesDefaultsOrStoredText_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expectedCaption");
        // Lines that cannot be parsed are skipped. "[Settings" without its bracket opens no
        // section, and ";x=y" is a comment.
        QTest::newRow("garbage lines") << QByteArray(
            "\x01\x02garbage\n=novalue\n[Settings\n[Settings]\nCaption=Kept\n;x=y\n")
                                       << QString("Kept");
        // Each invalid byte reads as its own U+FFFD replacement character.
        QTest::newRow("invalid UTF-8") << QByteArray("[Settings]\nCaption=A\xff\xfe"
                                                     "B\n")
                                       << QString::fromUtf8("A\uFFFD\uFFFDB");
        QTest::newRow("very long value") << ("[Settings]\nCaption=" + QByteArray(2'000'000, 'v') + "\n")
                                         << QString(2'000'000, QChar('v'));
        // The length of 12 is given explicitly so the embedded NUL bytes are kept in the array.
        QTest::newRow("binary junk") << QByteArray("\0\0\0\xff\xfe[\x80]\n\0=\0", 12) << QString("default");
        QTest::newRow("CR LF file") << QByteArray("[Settings]\r\nCaption=Win\r\n") << QString("Win");
        // A key outside any section is not found under Settings.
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
        // The junk line, the comment and the existing value must all survive a write of another
        // key.
        writeRaw("junk line\n[Settings]\n; a note\nCaption=Old\n");
        WriteSetting(app, section, "Music", "1");
        const QByteArray after = readRaw();
        QVERIFY(after.contains("junk line\n"));
        QVERIFY(after.contains("; a note\n"));
        QVERIFY(after.contains("Caption=Old\n"));
        QCOMPARE(ReadSetting(app, section, "Music"), QString("1"));
    }

    void write_whenTheFolderCannotBeMade_isRuntimeError()
    {
        // A file where the settings folder should be.
        const QString folder = QFileInfo(SettingsFilePath(app)).absolutePath();
        // The folder is removed and a file is made in its place, so the folder can no longer be
        // created.
        QDir(folder).removeRecursively();
        {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        try {
            WriteSetting(app, section, "Loading", "1");
            QFAIL("no error");
        } catch (const RuntimeError &error) {
            // ErrPathNotFound is expected. The failed write keeps nothing, so the read below
            // returns its default.
            QCOMPARE(error.number(), int(ErrPathNotFound));
        }
        QCOMPARE(ReadSetting(app, section, "Loading", "d"), QString("d"));
        // The folder is restored so later tests can write again.
        QFile::remove(folder);
        QDir().mkpath(folder);
    }

    // Something is at the settings path that cannot be read: the program runs on defaults, keeps
    // what it writes in memory, never touches the file and says so once.
    void unreadableFile_isNeverWritten_andToldOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("write-only file") << "write-only";
        QTest::newRow("symlink loop") << "loop";
        QTest::newRow("17 MB file") << "large";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("/dev/zero") << "zero";
        QTest::newRow("folder") << "folder";
    }
    void unreadableFile_isNeverWritten_andToldOnce()
    {
        QFETCH(QString, kind);
        const QString path = SettingsFilePath(app);
        const QByteArray native = QFile::encodeName(path);
        const QByteArray content("[Settings]\nCaption=Mine\nLoading=0\n");
        if (kind == "write-only") {
            // Root can read a mode-0200 file, so the case cannot arise and is skipped.
            if (::geteuid() == 0)
                QSKIP("root reads a file of mode 0200 all the same");
            writeRaw(content);
            QVERIFY(::chmod(native.constData(), 0200) == 0);
        } else if (kind == "loop") {
            const QByteArray other = native + ".other";
            // Two links pointing at each other, so opening either path fails.
            QVERIFY(::symlink(native.constData(), other.constData()) == 0);
            QVERIFY(::symlink(other.constData(), native.constData()) == 0);
        } else if (kind == "large") {
            writeRaw(content);
            QFile file(path);
            // At 17 MB the file is expected to be refused, so only its size is ever looked at.
            QVERIFY(file.resize(17 * 1024 * 1024)); // sparse: cheap to make, never read
        } else if (kind == "fifo") {
            // A FIFO has no content to read; the store is expected to report that it is not a
            // regular file.
            QVERIFY(::mkfifo(native.constData(), 0600) == 0);
        } else if (kind == "zero") {
            // A link to an endless device, which must never be read to its end.
            QVERIFY(::symlink("/dev/zero", native.constData()) == 0);
        } else {
            // A folder sits where the file should be.
            QVERIFY(QDir().mkpath(path));
        }
        struct stat before
        {
        };
        // lstat records the link or entry itself, not its target. stat would fail on the loop.
        QVERIFY(::lstat(native.constData(), &before) == 0);

        QStringList told;
        // SetSettingsReporter returns the previous reporter, and it is restored once the calls are
        // done.
        const SettingsReporter previous = SetSettingsReporter([&told](const QString &prompt) { told << prompt; });
        QCOMPARE(ReadSetting(app, section, "Caption", "default"), QString("default"));
        // Writes are kept in memory, so the next read gives "0". Caption stays at its default
        // because the file's content was never loaded.
        WriteSetting(app, section, "Loading", "1");
        WriteSetting(app, section, "Loading", "0");
        QCOMPARE(ReadSetting(app, section, "Loading", "d"), QString("0"));
        QCOMPARE(ReadSetting(app, section, "Caption", "default"), QString("default"));
        SetSettingsReporter(previous);

        // One report in total, even though four reads and writes were made.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().contains(path), qPrintable(told.first()));
        QVERIFY2(told.first().contains("cannot be read: "), qPrintable(told.first()));
        // The file is as it was: same object, same size, same time.
        struct stat after
        {
        };
        QVERIFY(::lstat(native.constData(), &after) == 0);
        // The same inode, size and modification time show the file was neither replaced nor
        // written.
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(after.st_size, before.st_size);
        QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        if (kind == "write-only") {
            ::chmod(native.constData(), 0600);
            QCOMPARE(readRaw(), content);
        }
        // init deletes only the settings path, so the second link of the loop is removed here.
        if (kind == "loop")
            QFile::remove(path + ".other");
        if (kind == "folder")
            QDir(path).removeRecursively();
    }

    void problemsBeforeTheReporter_waitForIt()
    {
        QVERIFY(::mkfifo(QFile::encodeName(SettingsFilePath(app)).constData(), 0600) == 0);
        // An empty reporter means a problem found now has no one to tell.
        const SettingsReporter previous = SetSettingsReporter({});
        // With no reporter, the problem goes out as a Qt warning, which is expected here.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read: it is not a regular file"));
        QCOMPARE(ReadSetting(app, section, "Caption", "default"), QString("default"));
        QStringList told;
        // Installing a reporter passes on the held problem at once.
        SetSettingsReporter([&told](const QString &prompt) { told << prompt; });
        QCOMPARE(told.size(), 1);
        QCOMPARE(ReadSetting(app, section, "Caption", "default"), QString("default"));
        // A later read does not report the same problem again.
        QCOMPARE(told.size(), 1);
        SetSettingsReporter(previous);
    }

    // A write changes the line of its key, or adds one, and leaves every other byte as it was.
    void write_keepsEveryOtherByte_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("Latin-1 name") << QByteArray("[Settings]\nAccountName=j\xf6rg\nLoading=0\n")
                                      << QByteArray("[Settings]\nAccountName=j\xf6rg\nLoading=1\n");
        // Bytes that are not valid UTF-8 come through untouched, and the new key goes after the
        // section's last line.
        QTest::newRow("key added after invalid UTF-8") << QByteArray("[Settings]\nCaption=\xff\xfe\x80\n")
                                                       << QByteArray("[Settings]\nCaption=\xff\xfe\x80\nLoading=1\n");
        QTest::newRow("CR LF file") << QByteArray("[Settings]\r\nCaption=Win\r\nLoading=0\r\n")
                                    << QByteArray("[Settings]\r\nCaption=Win\r\nLoading=1\r\n");
        // A line added to a CR LF file uses CR LF too.
        QTest::newRow("CR LF file, key added")
            << QByteArray("[Settings]\r\nCaption=Win\r\n") << QByteArray("[Settings]\r\nCaption=Win\r\nLoading=1\r\n");
        // The missing line end is supplied before the new key is appended.
        QTest::newRow("no line end at the end")
            << QByteArray("[Settings]\nCaption=x") << QByteArray("[Settings]\nCaption=x\nLoading=1\n");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[Settings]\nLoading=0\n")
                                         << QByteArray("\xEF\xBB\xBF[Settings]\nLoading=1\n");
        QTest::newRow("NUL bytes and junk") << QByteArray("\0junk\x01\n[Settings]\n\0=\0\nLoading=0\n\xff", 33)
                                            << QByteArray("\0junk\x01\n[Settings]\n\0=\0\nLoading=1\n\xff", 33);
        QTest::newRow("mixed line ends") << QByteArray("a\r\nb\n[Settings]\nLoading=0\r\nc\r")
                                         << QByteArray("a\r\nb\n[Settings]\nLoading=1\r\nc\r");
        // A new section is added after a blank line, using the file's CR LF line ends.
        QTest::newRow("section added") << QByteArray("[Other]\r\nx=\xe9")
                                       << QByteArray("[Other]\r\nx=\xe9\r\n\r\n[Settings]\r\nLoading=1\r\n");
    }
    void write_keepsEveryOtherByte()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, expected);
        writeRaw(content);
        // Parsing and then serializing returns the input exactly, before any write is made.
        QCOMPARE(IniDocument::parse(content).serialize(), content);
        WriteSetting(app, section, "Loading", "1");
        QCOMPARE(readRaw(), expected);
        QCOMPARE(ReadSetting(app, section, "Loading"), QString("1"));
    }

    void readAsNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        // ReadAsNumber takes the leading number after any blanks and ignores what follows, so
        // "7abc" gives 7. No leading number gives 0, as with "True" or "x1".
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
        // Any case of True or False is accepted, and so is any text that is wholly a number, with
        // nonzero meaning true. Everything else throws ErrTypeMismatch, including "1x", which
        // ReadAsNumber would accept.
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
            // A returned value must come from a valid row, and a throw must come from an invalid
            // one.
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
