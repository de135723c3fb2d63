// The real launcher as a separate process: single instance, the tray menu, "Exit".
#include "tests/support/DesktopInput.h"
#include "tests/support/RecordedBoxes.h"

#include "common/platform/windows/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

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
        QCOMPARE(boxes[0]["prompt"].toString(),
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

    void trayMenuExit_endsTheLauncher()
    {
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");
        QProcess launcher;
        startLauncher(launcher);
        QTRY_VERIFY_WITH_TIMEOUT(!platform::FindWindow("Launcher Status Bar").isNull(), 20000);
        const QString icon = desktop::trayIcon("qellauncher");
        QVERIFY(!icon.isEmpty());
        QVERIFY(desktop::openTrayMenu("qellauncher", icon));
        // Up from the top wraps to the last item, "Exit".
        desktop::run("xdotool", {"key", "Up", "Return"});
        QVERIFY(launcher.waitForFinished(15000));
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);
        QVERIFY(platform::FindWindow("Launcher Status Bar").isNull());
        QVERIFY(readBoxes(m_boxes).isEmpty());
    }
};

QTEST_MAIN(tst_LauncherProcess)
#include "tst_launcher_process.moc"
