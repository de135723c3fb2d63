// The shell stand-in: programs started with their arguments as given and watched until they end,
// addresses and folders handed to the desktop and never run.
#include "tests/support/ShellRecorder.h"

#include "common/platform/shell/Shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;

namespace {

// A program that writes its arguments, one a line, to "<its name>.args" beside itself, then
// sleeps for the given seconds.
QString writeProgram(const QTemporaryDir &folder, const QString &name, int seconds = 0)
{
    // The script sits inside the temporary folder, so the script and its ".args" record are
    // deleted when the QTemporaryDir goes out of scope.
    const QString path = folder.filePath(name);
    QFile file(path);
    // An empty path comes back when the file cannot be created, and the caller's later checks then
    // fail on it.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The loop over "$@" writes each argument exactly as received, blanks and quotes included, on
    // its own line. "$0.args" puts the record beside the script itself. With seconds at 0 the
    // script ends as soon as it has written.
    file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\nsleep "
               + QByteArray::number(seconds) + "\n");
    file.close();
    // Only owner bits are set, execute among them, so the script can be started directly through
    // its #! line.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Polls for up to ten seconds because the started script runs on its own and may not have written
// its record when StartProgram returns.
QStringList argumentsOf(const QString &program)
{
    QFile file(program + QStringLiteral(".args"));
    if (!QTest::qWaitFor([&] { return file.exists() && file.size() > 0; }, 10000) || !file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<none>")};
    // SkipEmptyParts drops the empty piece after the final newline. It would also drop an argument
    // that is itself empty.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Each test writes its own throwaway scripts and reads back what they recorded, or checks what a
// ShellRecorder saw instead of a real start.
class tst_Shell : public QObject
{
    Q_OBJECT

private slots:
    void startProgram_argumentsAsGiven_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The whole address is a single argument, and it must come back as one line, not as the
        // switches written inside it.
        QTest::newRow("an address with switches in it")
            << QStringList {"http://host/community --evil-switch \"--second one\" file:///etc/shadow/"};
        QTest::newRow("quotes and blanks") << QStringList {"a \"b c\" 'd'", "  e  "};
        QTest::newRow("a switch word") << QStringList {"-wait"};
    }
    void startProgram_argumentsAsGiven()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir folder;
        const QString program = writeProgram(folder, QStringLiteral("browser"));
        const StartedProgram started = StartProgram(program, arguments);
        QVERIFY(started);
        // A line-by-line match shows that no argument was split at blanks or had its quotes
        // removed.
        QCOMPARE(argumentsOf(program), arguments);
    }

    void shellExecute_splitsItsCommandLine()
    {
        QTemporaryDir folder;
        const QString program = writeProgram(folder, QStringLiteral("tool"));
        // ShellExecute takes one parameter string. The expected list shows that it is split at
        // blanks, and that double quotes group "b c" into one argument and are themselves removed.
        QVERIFY(ShellExecute(QString(), program, QStringLiteral("-a \"b c\"")));
        QCOMPARE(argumentsOf(program), (QStringList {"-a", "b c"}));
    }

    void startProgram_notAnExecutableFile_startsNothing_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a plain file") << "plain";
        QTest::newRow("a folder") << "folder";
    }
    void startProgram_notAnExecutableFile_startsNothing()
    {
        QFETCH(QString, what);
        QTemporaryDir folder;
        // The "missing" row creates nothing, so this path does not exist.
        const QString path = folder.filePath(what);
        if (what == QLatin1String("plain")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        }
        // The recorder is made after setup, so it can only capture requests from the StartProgram
        // call below. An empty record means the rejected path was not passed on at all.
        ShellRecorder shell;
        QVERIFY(!StartProgram(path, {}));
        QVERIFY(shell.isEmpty());
    }

    void startedProgram_isRunningUntilItEnds()
    {
        QTemporaryDir folder;
        // The 30-second sleeper must still be running after the brief one has ended, which shows
        // that isRunning reports on each started program separately.
        const StartedProgram lasting = StartProgram(writeProgram(folder, QStringLiteral("lasting"), 30), {});
        const StartedProgram brief = StartProgram(writeProgram(folder, QStringLiteral("brief")), {});
        QVERIFY(lasting && brief);
        QVERIFY(QTest::qWaitFor([&] { return !brief.isRunning(); }, 10000));
        QVERIFY(lasting.isRunning());
    }

    void startedThroughHandler_countsAsRunning()
    {
        QTemporaryDir folder;
        const QString program = writeProgram(folder, QStringLiteral("recorded"));
        // While a ShellRecorder exists, the start is captured as a StartProgram request with its
        // arguments, and the returned object still counts as started.
        ShellRecorder shell;
        const StartedProgram started = StartProgram(program, {QStringLiteral("one arg")});
        QVERIFY(started);
        // Running is expected immediately after the call, with no wait.
        QVERIFY(started.isRunning());
        QCOMPARE(shell.size(), 1);
        QCOMPARE(shell[0].kind, ShellRequest::StartProgram);
        QCOMPARE(shell[0].arguments, QStringList {"one arg"});
    }

    // "explorer.exe <folder>": a folder, and nothing else.
    void openFolder_onlyAFolder_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("opened");
        QTest::newRow("a folder") << "folder" << true;
        QTest::newRow("a program") << "program" << false;
        QTest::newRow("a plain file") << "plain" << false;
        QTest::newRow("missing") << "missing" << false;
    }
    void openFolder_onlyAFolder()
    {
        QFETCH(QString, what);
        QFETCH(bool, opened);
        QTemporaryDir folder;
        QString path = folder.filePath(what);
        if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (what == QLatin1String("program")) {
            // writeProgram returns the same path, folder.filePath("program"), so the expected
            // target in the recorder stays this path.
            path = writeProgram(folder, what);
        } else if (what == QLatin1String("plain")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        ShellRecorder shell;
        // Only the folder row opens. A program, a plain file or a missing path returns false and
        // leaves no recorded request.
        QCOMPARE(OpenFolder(path), opened);
        QCOMPARE(shell.size(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(shell[0].kind, ShellRequest::OpenFolder);
            QCOMPARE(shell[0].target, path);
        }
        // With no ".args" file beside the path, the script at that path was not run by the
        // attempt.
        QVERIFY(!QFile::exists(path + QStringLiteral(".args")));
    }

    // An address that names a program is still an address: it goes to the desktop, never run.
    void openAddress_namingAProgram_isNotRun()
    {
        QTemporaryDir folder;
        const QString program = writeProgram(folder, QStringLiteral("program"));
        ShellRecorder shell;
        QVERIFY(OpenAddress(program));
        QCOMPARE(shell.size(), 1);
        QCOMPARE(shell[0].kind, ShellRequest::OpenAddress);
        QCOMPARE(shell[0].target, program);
        // The 300 ms pause gives a started script time to write its record, so the absence check
        // that follows is meaningful.
        QTest::qWait(300);
        QVERIFY(!QFile::exists(program + QStringLiteral(".args")));
    }
};

QTEST_GUILESS_MAIN(tst_Shell)
#include "tst_shell.moc"
