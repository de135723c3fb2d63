// The real launcher as a separate process: single instance, the tray menu, "Exit".
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/WindowManager.h"

#include "common/platform/windows/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class tst_LauncherProcess : public QObject
{
    Q_OBJECT

private:
    QString m_boxes;

    void startLauncher(QProcess &launcher)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEL_TEST_BOXES", m_boxes);
        env.insert("TARVEL_TEST_SHELL_LOG", QDir::current().filePath("shell.log"));
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(TARVEL_BIN_DIR "/qellauncher", {});
        QVERIFY(launcher.waitForStarted());
    }

private slots:
    void init()
    {
        m_boxes = QDir::current().filePath("boxes.jsonl");
        QFile::remove(m_boxes);
        // Each case starts as a first start: a launcher that an earlier case ended during its start
        // would make this one ask about safe mode.
        QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + "/tarvel/Tarvel Explorer Standard.ini");
        // Nor may a browser started ahead by an earlier case's launcher still be on its way out: this
        // case's launcher would take it for the player's browser.
        QTRY_VERIFY2_WITH_TIMEOUT(platform::FindWindow("Tarvel Status Bar").isNull(),
                                  "a browser of an earlier case still runs", 20000);
    }

    void secondInstance_showsFailedToLoad_andEnds()
    {
        QProcess first;
        startLauncher(first);
        QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow("Launcher Status Bar").isNull(), 20000);

        QProcess second;
        startLauncher(second);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 0);
        const auto boxes = readBoxes(m_boxes);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0]["title"].toString(), QString("Failed to Load"));
        QCOMPARE(boxes[0]["style"].toInt(), 64);
        QCOMPARE(
            boxes[0]["prompt"].toString(),
            QString("You already have an instance of Tarvel Explorer running, check your System Tray or Start Bar."));

        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(!platform::FindWindow("Launcher Status Bar").isNull());
        first.kill();
        first.waitForFinished();
    }

    void unreadableDebugFile_reportsErrorInMain_andEnds()
    {
        // A copy of the launcher in a folder whose debug.txt cannot be read (a folder of that name).
        const QString folder = QDir::current().filePath("program");
        QVERIFY(QDir().mkpath(folder + "/debug.txt"));
        QFile::remove(folder + "/qellauncher");
        QVERIFY(QFile::copy(TARVEL_BIN_DIR "/qellauncher", folder + "/qellauncher"));
        const QString settings = qEnvironmentVariable("XDG_CONFIG_HOME") + "/tarvel/Tarvel Explorer Standard.ini";
        QFile::remove(settings);
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEL_TEST_BOXES", m_boxes);
        launcher.setProcessEnvironment(env);
        launcher.start(folder + "/qellauncher", {});
        QVERIFY(launcher.waitForFinished(20000));
        QCOMPARE(launcher.exitCode(), 0);
        const auto boxes = readBoxes(m_boxes);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0]["title"].toString(), QString("Error in Main"));
        QCOMPARE(boxes[0]["style"].toInt(), 16);
        QVERIFY(boxes[0]["prompt"].toString().startsWith("Err - 75"));
        // No hub was loaded: nothing was written to the settings.
        QVERIFY(!QFile::exists(settings));
    }

    // A runtime folder that cannot hold the instance lock is no running instance: the box says which
    // folder and what is wrong with it, and the launcher ends.
    void runtimeFolderRefused_errorInMainSaysWhy_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        QTest::newRow("open to others") << "open"
                                        << "it is open to others (mode 0755)";
        QTest::newRow("another user's") << "foreign"
                                        << "it belongs to user 65534";
        QTest::newRow("a file") << "file"
                                << "it is not a folder";
        QTest::newRow("a symlink") << "symlink"
                                   << "it is a symbolic link";
    }
    void runtimeFolderRefused_errorInMainSaysWhy()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        if (kind == "foreign" && ::geteuid() != 0)
            QSKIP("making a folder of another user needs root");
        QTemporaryDir base;
        const QString folder = base.filePath("tarvel");
        const QByteArray native = QFile::encodeName(folder);
        if (kind == "open") {
            QVERIFY(::mkdir(native.constData(), 0755) == 0);
            QVERIFY(::chmod(native.constData(), 0755) == 0);
        } else if (kind == "foreign") {
            QVERIFY(::mkdir(native.constData(), 0700) == 0);
            QVERIFY(::chown(native.constData(), 65534, 65534) == 0);
        } else if (kind == "file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(::symlink(QFile::encodeName(base.path()).constData(), native.constData()) == 0);
        }
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEL_TEST_BOXES", m_boxes);
        env.insert("XDG_RUNTIME_DIR", base.path());
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(TARVEL_BIN_DIR "/qellauncher", {});

        QVERIFY(launcher.waitForFinished(20000));
        QCOMPARE(launcher.exitCode(), 0);
        const auto boxes = readBoxes(m_boxes);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0]["title"].toString(), QString("Error in Main"));
        QCOMPARE(boxes[0]["style"].toInt(), 16);
        const QString prompt = boxes[0]["prompt"].toString();
        QVERIFY2(prompt.startsWith("Err - 75") && prompt.contains(folder) && prompt.endsWith(why), qPrintable(prompt));
    }

    // A failure in the hub's early load steps is shown, and then the launcher ends: no invisible
    // process keeps the instance lock, so the next start runs.
    void hubLoadFailure_boxThenEnds_nextStartRuns()
    {
        // A file where the settings folder should be: writing "Loading" fails.
        const QString settingsFolder = qEnvironmentVariable("XDG_CONFIG_HOME") + "/tarvel";
        QDir(settingsFolder).removeRecursively();
        QFile blocker(settingsFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QProcess failing;
        startLauncher(failing);
        QVERIFY(failing.waitForFinished(30000));
        QCOMPARE(failing.exitCode(), 0);
        auto boxes = readBoxes(m_boxes);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0]["title"].toString(), QString("Error in Form_Load()"));
        QCOMPARE(boxes[0]["style"].toInt(), 16);
        QVERIFY(platform::FindWindow("Launcher Status Bar").isNull());

        QVERIFY(QFile::remove(settingsFolder));
        QProcess next;
        startLauncher(next);
        QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow("Launcher Status Bar").isNull(), 20000);
        QCOMPARE(next.state(), QProcess::Running);
        QCOMPARE(readBoxes(m_boxes).size(), 1);
        next.kill();
        next.waitForFinished();
    }

    // Only a regular debug.txt is read: a FIFO would block the start, a device would fill memory.
    void specialDebugFile_errorInMainAndEnds_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a device") << "device";
    }
    void specialDebugFile_errorInMainAndEnds()
    {
        QFETCH(QString, kind);
        const QString folder = QDir::current().filePath("program-" + kind);
        QVERIFY(QDir().mkpath(folder));
        const QByteArray debugFile = QFile::encodeName(folder + "/debug.txt");
        if (kind == "fifo")
            QVERIFY(::mkfifo(debugFile.constData(), 0600) == 0);
        else
            QVERIFY(::symlink("/dev/zero", debugFile.constData()) == 0);
        QVERIFY(QFile::copy(TARVEL_BIN_DIR "/qellauncher", folder + "/qellauncher"));
        QProcess launcher;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TARVEL_TEST_BOXES", m_boxes);
        launcher.setProcessEnvironment(env);
        launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        launcher.start(folder + "/qellauncher", {});

        const bool ended = launcher.waitForFinished(20000);
        if (!ended) {
            launcher.kill();
            launcher.waitForFinished();
        }
        QVERIFY(ended);
        QCOMPARE(launcher.exitCode(), 0);
        const auto boxes = readBoxes(m_boxes);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0]["title"].toString(), QString("Error in Main"));
        QCOMPARE(boxes[0]["prompt"].toString(),
                 "Err - 75Path/File access error: " + folder + "/debug.txt: it is not a regular file");
    }

    void trayMenuExit_endsTheLauncher()
    {
        SKIP_WITHOUT_TOOLS("xdotool");
        QProcess launcher;
        startLauncher(launcher);
        // The player opens the menu once the launcher has come up.
        const qint64 pid = launcher.processId();
        QVERIFY(desktop::waitSteadily([&] { return !desktop::windowTitled(pid, "Emberhold").isEmpty(); }, 30000));
        const QString icon = desktop::trayIcon("qellauncher");
        QVERIFY(!icon.isEmpty());
        QVERIFY2(desktop::openTrayMenu("qellauncher", icon), qPrintable(desktop::describeWindowsOf(pid)));
        // Up from the top wraps to the last item, "Exit".
        desktop::run("xdotool", {"key", "Up", "Return"});
        const bool ended = launcher.waitForFinished(15000);
        QVERIFY2(ended, qPrintable(desktop::describeWindowsOf(pid)));
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);
        QVERIFY(platform::FindWindow("Launcher Status Bar").isNull());
        const auto boxes = readBoxes(m_boxes);
        QVERIFY2(boxes.isEmpty(),
                 boxes.isEmpty() ? "" : QJsonDocument(boxes.first()).toJson(QJsonDocument::Compact).constData());
    }

    // One left click on the tray icon does what the menu's "Open" does: without a browser, the
    // launcher window comes back.
    void trayClick_showsTheLauncherWindowAgain()
    {
        SKIP_WITHOUT_TOOLS("xdotool");
        WindowManager manager; // closes the window as its title bar's close button does
        QVERIFY2(manager.start(), "openbox and wmctrl are needed");
        QProcess launcher;
        startLauncher(launcher);
        const auto end = qScopeGuard([&launcher] {
            launcher.kill();
            launcher.waitForFinished();
        });
        const qint64 pid = launcher.processId();
        const auto windows = [pid] { return WindowManager::windowsTitled(pid, "Emberhold"); };
        QVERIFY(desktop::waitSteadily([&] { return windows().size() == 1; }, 30000));
        desktop::run("wmctrl", {"-i", "-c", windows().first()});
        QVERIFY(desktop::waitSteadily([&] { return windows().isEmpty(); }, 20000));
        QCOMPARE(launcher.state(), QProcess::Running);

        const QString icon = desktop::trayIcon("qellauncher");
        QVERIFY(!icon.isEmpty());
        desktop::run("xdotool", {"mousemove", "--window", icon, "4", "4", "click", "1"});
        const bool shown = desktop::waitSteadily([&] { return windows().size() == 1; }, 20000);
        QVERIFY2(shown, qPrintable(desktop::describeWindowsOf(pid)
                                   + (platform::FindWindow("Tarvel Status Bar").isNull() ? "" : "; a browser runs")));
        const auto boxes = readBoxes(m_boxes);
        QVERIFY2(boxes.isEmpty(),
                 boxes.isEmpty() ? "" : QJsonDocument(boxes.first()).toJson(QJsonDocument::Compact).constData());
    }
};

QTEST_MAIN(tst_LauncherProcess)
#include "tst_launcher_process.moc"
