// What the launcher settles at start from debug.txt and its command line.
#include "launcher/shell/Main.h"

#include "common/basic/RuntimeError.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using launcher::basExplorer::ReadStartupValues;

// Each `_data` slot fills a table of rows before its partner slot runs. The partner then runs once
// per row, and QFETCH reads that row's columns into locals of the same names.
class tst_Startup : public QObject
{
    Q_OBJECT

private slots:
    void debugFile_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("installPath"); // "<folder>" stands for the program folder
        QTest::addColumn<bool>("debugMode");
        QTest::newRow("absent") << false << QByteArray() << "<folder>" << false;
        // The file's presence alone turns debug mode on, even with no bytes in it. With no path to
        // read, installPath stays the folder that was passed in.
        QTest::newRow("empty") << true << QByteArray() << "<folder>" << true;
        QTest::newRow("path, CR LF") << true << QByteArray("/srv/shots\r\nsecond line\r\n") << "/srv/shots" << true;
        QTest::newRow("path, CR alone") << true << QByteArray("/srv/shots\rsecond") << "/srv/shots" << true;
        QTest::newRow("path, no line end") << true << QByteArray("/srv/shots") << "/srv/shots" << true;
        // A LF alone does not end a line: the whole text up to a CR or the end is the first line.
        QTest::newRow("LF-only line ends") << true << QByteArray("/srv/shots\nsecond\n") << "/srv/shots\nsecond\n"
                                           << true;
        QTest::newRow("blanks kept") << true << QByteArray("  /srv/my shots  \r\n") << "  /srv/my shots  " << true;
        // The content begins with CR LF, so the first line is empty. The path on the second line
        // is never used and installPath stays the folder.
        QTest::newRow("empty first line") << true << QByteArray("\r\n/srv/other\r\n") << "<folder>" << true;
    }
    // Every row reads with an empty command line, so safeMode can only come from debug.txt, and
    // none of these contents sets it.
    void debugFile()
    {
        QFETCH(bool, present);
        QFETCH(QByteArray, content);
        QFETCH(QString, installPath);
        QFETCH(bool, debugMode);
        // Each row gets a fresh folder, removed when the slot returns, so no debug.txt carries
        // over between rows.
        QTemporaryDir folder;
        if (present) {
            QFile file(folder.filePath("debug.txt"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The QFile goes out of scope at the end of this block, which closes and flushes it
            // before ReadStartupValues opens the same path.
            file.write(content);
        }
        const auto values = ReadStartupValues(folder.path(), QString());
        // The placeholder is swapped only now because the temporary folder's path is known only at
        // run time.
        installPath.replace("<folder>", folder.path());
        QCOMPARE(values.installPath, installPath);
        QCOMPARE(values.debugMode, debugMode);
        QCOMPARE(values.safeMode, false);
    }

    // An existing debug.txt that cannot be opened must end in basic::RuntimeError, not be taken as
    // an absent file with debug mode off.
    void unreadableDebugFile_isRuntimeError()
    {
        // Root ignores permission bits, so the open would succeed and the row would prove nothing.
        if (geteuid() == 0)
            QSKIP("root reads every file");
        QTemporaryDir folder;
        QFile file(folder.filePath("debug.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        file.setPermissions({});
        QVERIFY_THROWS_EXCEPTION(basic::RuntimeError, ReadStartupValues(folder.path(), QString()));
    }

    // Only a regular file is read: anything else at that name fails at once, never blocks or grows.
    void specialDebugFile_isRuntimeErrorAtOnce_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a device") << "device";
        QTest::newRow("a folder") << "folder";
        // The file written for this row is 12 bytes of path line plus 65536 bytes of x, 65548
        // bytes in all.
        QTest::newRow("larger than 64 KiB") << "large";
    }
    void specialDebugFile_isRuntimeErrorAtOnce()
    {
        QFETCH(QString, kind);
        QTemporaryDir folder;
        const QByteArray path = QFile::encodeName(folder.filePath("debug.txt"));
        if (kind == "fifo") {
            // A FIFO with no writer: opening it for reading would wait for one.
            QVERIFY(::mkfifo(path.constData(), 0600) == 0);
        } else if (kind == "device") {
            // debug.txt becomes a symlink to /dev/zero, a character device that returns zeros
            // without end.
            QVERIFY(::symlink("/dev/zero", path.constData()) == 0);
        } else if (kind == "folder") {
            QVERIFY(::mkdir(path.constData(), 0700) == 0);
        } else {
            QFile file(QFile::decodeName(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("/srv/shots\r\n" + QByteArray(64 * 1024, 'x'));
        }
        // The 5000 ms bound on the whole call checks that each kind fails at once rather than
        // after a long wait or read.
        QElapsedTimer clock;
        clock.start();
        try {
            ReadStartupValues(folder.path(), QString());
            // Reached only if ReadStartupValues returned without throwing.
            QFAIL("the debug file was read");
        } catch (const basic::RuntimeError &error) {
            // Every kind must end in error number 75, and the description must name the full
            // debug.txt path after its prefix, followed by ": " and a reason.
            QCOMPARE(error.number(), 75);
            QVERIFY2(error.description().startsWith("Path/File access error: " + folder.filePath("debug.txt") + ": "),
                     qPrintable(error.description()));
        }
        QVERIFY(clock.elapsed() < 5000);
    }

    // The rows show a case-sensitive substring search: "-debug" or "-safe" anywhere in the string
    // counts, even inside a longer word. Capitals and slash forms do not count.
    void commandLine_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("debugMode");
        QTest::addColumn<bool>("safeMode");
        QTest::newRow("none") << "" << false << false;
        QTest::newRow("-debug") << "-debug" << true << false;
        QTest::newRow("-safe") << "-safe" << false << true;
        QTest::newRow("inside a word") << "x-debugger" << true << false;
        // "--unsafety" holds "safe" but not "-safe", because an n comes before it.
        QTest::newRow("safe inside a word") << "--unsafety" << false << false;
        // "--safemode" holds "-safe" starting at its second character.
        QTest::newRow("substring of a longer switch") << "--safemode" << false << true;
        QTest::newRow("capitals") << "-DEBUG -SAFE" << false << false;
        QTest::newRow("slash") << "/debug /safe" << false << false;
        QTest::newRow("both") << "-safe -debug" << true << true;
        // "-debug" is found at index 0 and "-safe" at index 6, with no blank needed between them.
        QTest::newRow("both, other order, glued") << "-debug-safe" << true << true;
    }
    // The folder has no debug.txt, so installPath must be the folder passed in whatever the
    // switches are.
    void commandLine()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, debugMode);
        QFETCH(bool, safeMode);
        QTemporaryDir folder;
        const auto values = ReadStartupValues(folder.path(), commandLine);
        QCOMPARE(values.debugMode, debugMode);
        QCOMPARE(values.safeMode, safeMode);
        QCOMPARE(values.installPath, folder.path());
    }

    // An installed launcher: debug.txt beside the program wins, else the one in the user's data
    // folder is read; without a path in it, screenshots go to the default folder given.
    void debugFileFolders_data()
    {
        QTest::addColumn<QByteArray>("besideProgram"); // "-" for no file
        QTest::addColumn<QByteArray>("inDataFolder");
        QTest::addColumn<QString>("installPath"); // "<shots>" stands for the default screenshot folder
        QTest::addColumn<bool>("debugMode");
        QTest::newRow("neither") << QByteArray("-") << QByteArray("-") << "<shots>" << false;
        QTest::newRow("data folder only, empty") << QByteArray("-") << QByteArray() << "<shots>" << true;
        QTest::newRow("data folder only, path")
            << QByteArray("-") << QByteArray("/srv/shots\r\n") << "/srv/shots" << true;
        QTest::newRow("beside the program first")
            << QByteArray("/srv/beside") << QByteArray("/srv/data") << "/srv/beside" << true;
        // The search stops at the first debug.txt found, even an empty one. Its missing path then
        // gives the default screenshot folder, and /srv/data is never read.
        QTest::newRow("empty beside the program still wins")
            << QByteArray() << QByteArray("/srv/data") << "<shots>" << true;
    }
    void debugFileFolders()
    {
        QFETCH(QByteArray, besideProgram);
        QFETCH(QByteArray, inDataFolder);
        QFETCH(QString, installPath);
        QFETCH(bool, debugMode);
        QTemporaryDir program;
        QTemporaryDir data;
        // A "-" leaves no file and still counts as success. Otherwise it succeeds only if every
        // byte was written; the QFile closes when the lambda returns.
        const auto write = [](const QString &path, const QByteArray &content) {
            if (content == "-")
                return true;
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
        };
        QVERIFY(write(program.filePath("debug.txt"), besideProgram));
        QVERIFY(write(data.filePath("debug.txt"), inDataFolder));
        // This folder is never created; it is only compared as a string with installPath.
        const QString shots = QStringLiteral("/home/player/Pictures/Tarvel");
        const auto values = launcher::basExplorer::ReadStartupValues(
            launcher::basExplorer::StartupFolders {{program.path(), data.path()}, shots}, QString());
        installPath.replace("<shots>", shots);
        QCOMPARE(values.installPath, installPath);
        QCOMPARE(values.debugMode, debugMode);
    }
};

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
