// Page opening across processes: the game browser's window found or started beside the launcher,
// the codes it receives, the bound on the wait, and the debug log. Each case runs in a child: a
// copy of this test program in its own program folder, so that "tvb" and "logged.log" beside it
// are the test's own.
#include "tests/support/BoxRecorder.h"
#include "tests/support/DefaultBrowserFiles.h"
#include "tests/support/EngineTestMain.h"
#include "tests/support/GameSiteProcess.h"
#include "tests/support/ShellRecorder.h"
#include "tests/support/SitesFile.h"

#include "common/basic/ProgramFolder.h"
#include "common/gui/Form.h"
#include "common/gui/MessageBox.h"
#include "common/platform/shell/Shell.h"
#include "common/platform/store/Settings.h"
#include "common/platform/store/Sites.h"
#include "common/webbrowser/WebProfile.h"
#include "launcher/access/frmLauncher.h"
#include "launcher/base/LauncherSettings.h"
#include "launcher/base/basExplorer.h"
#include "launcher/shell/frmStatus.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <csignal>

using launcher::frmLauncher;

namespace {

// runChild puts this variable into the child's environment; whether it is set decides on which
// side each case runs and which side skips.
const char ChildVariable[] = "TARVEL_PAGEOPENING_CHILD";

bool inChild()
{
    return qEnvironmentVariableIsSet(ChildVariable);
}

// A helper from the build's bin folder that listens under a window title and prints to its
// standard output one line for each message it receives.
QString statusmsg()
{
    return QStringLiteral(TARVEL_BIN_DIR "/statusmsg");
}

} // namespace

// Each parent case prepares a program folder, then runs one child_ case in a copy of this program
// there; the child drives frmLauncher in its own process and its exit code tells the parent
// whether the child's checks passed.
class tst_PageOpening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void login_browserRunning_getsCaptionThenPage();
    void login_captionOverTheMessageLimit_cutAndPageSent();
    void login_noBrowser_startsTvbWithWaitBesideLauncher();
    void login_browserNeverAppears_boxAfterBound();
    void login_browserDoesNotCome_boxAtOnce_data();
    void login_browserDoesNotCome_boxAtOnce();
    void debugLog_entriesPerRequest_data();
    void debugLog_entriesPerRequest();

    // The cases as the child runs them.
    void child_login();
    void child_loginLongCaption();
    void child_loginTimesOut();
    void child_loginBrowserDoesNotCome();
    void child_debugLog();

private:
    // The result of one child run: its merged output, and its exit code, or -1 when the child did
    // not end normally.
    struct ChildRun
    {
        int exitCode = -1;
        QByteArray output;
    };
    // A fresh program folder with a copy of this program.
    QString programFolder();
    ChildRun runChild(const QString &folder, const char *function, const QStringList &environment = {},
                      int timeoutMs = 60000);
    void startChildWindow();
    void listenAsBrowser(QProcess &browser);

    GameSiteProcess m_site;
    // Holds the sites file and the numbered program folders of every case.
    QTemporaryDir m_dir;
    // Counts the folders made, so each call gets a new one: the second call makes program2.
    int m_folders = 0;
    // What the child's program showed and asked of the shell: addresses are only recorded, programs
    // (the game browser) really start.
    BoxRecorder m_boxes;
    ShellRecorder m_shell {ShellRecorder::StartPrograms};
    // Child only.
    launcher::frmStatus *m_hub = nullptr;
    // A QPointer, so checks such as "m_window &&" tell whether the window still exists after the
    // login.
    QPointer<frmLauncher> m_window;
};

void tst_PageOpening::initTestCase()
{
    // The child gets its sites through the environment it inherits, so it starts no site of its
    // own.
    if (inChild())
        return;
    QVERIFY(m_site.start());
    const QString sites = m_dir.path() + QStringLiteral("/sites.ini");
    QVERIFY(writeSitesFile(sites, {{"Game", m_site.address()}, {"Community", m_site.address() + "/community"}}));
    useSitesFile(sites);
}

// Example: with two folders made before, this makes <tmp>/program3 and copies this program into it
// as tst_pageopening with owner execute permission; it returns empty when the copy fails.
QString tst_PageOpening::programFolder()
{
    const QString folder = m_dir.path() + QStringLiteral("/program%1").arg(++m_folders);
    QDir().mkpath(folder);
    const QString copy = folder + QStringLiteral("/tst_pageopening");
    if (!QFile::copy(QCoreApplication::applicationFilePath(), copy))
        return {};
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
}

tst_PageOpening::ChildRun tst_PageOpening::runChild(const QString &folder, const char *function,
                                                    const QStringList &environment, int timeoutMs)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(ChildVariable), QStringLiteral("1"));
    // Each entry is split at its first '=' only, so a value may hold more:
    // "TARVEL_CHILD_PROMPT=QUJD==" gives the value "QUJD==".
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(folder + QStringLiteral("/tst_pageopening"), {QLatin1String(function)});
    ChildRun run;
    // On timeout the child is killed; it then ends abnormally and its exit code is reported as -1.
    if (!child.waitForFinished(timeoutMs)) {
        child.kill();
        child.waitForFinished();
    }
    // The output is read once the child has ended, so none of it is lost.
    run.output = child.readAll();
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    return run;
}

void tst_PageOpening::listenAsBrowser(QProcess &browser)
{
    // The browser's status window stands in for tvb and takes the two messages of one login.
    browser.start(statusmsg(), {QStringLiteral("--listen"), QStringLiteral("Tarvel Status Bar"),
                                QStringLiteral("--count"), QStringLiteral("2")});
    QVERIFY(browser.waitForStarted());
    // Waiting for "listening" makes sure the window exists before the child logs in and looks for
    // it.
    QVERIFY(QTest::qWaitFor([&] { return browser.readAllStandardError().contains("listening"); }, 10000));
}

void tst_PageOpening::login_browserRunning_getsCaptionThenPage()
{
    if (inChild())
        QSKIP("parent case");
    QProcess browser;
    listenAsBrowser(browser);
    if (QTest::currentTestFailed())
        return;
    const QString folder = programFolder();
    QVERIFY(!folder.isEmpty());

    const ChildRun run = runChild(folder, "child_login");

    QVERIFY2(run.exitCode == 0, run.output.constData());
    QVERIFY(browser.waitForFinished(10000));
    // The first line carries the caption and icon, the second the page.
    const QList<QByteArray> lines = browser.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    // The child sets the caption to "Tarvel; Explorer", and the message carries "Tarvel Explorer":
    // the semicolon of the caption is removed, and a ';' then separates it from the icon.
    QVERIFY2(lines[0].startsWith("copydata code=10 kind=100 ")
                 && lines[0].endsWith(" text=Tarvel Explorer;/icons/hero.ico"),
             lines[0].constData());
    // The name " Hero " arrives trimmed, and the password "a;b&c d" arrives encoded as
    // a%3Bb%26c+d, after the page address and a ';'.
    const QByteArray page = m_site.url(QStringLiteral("/tqchar.asp")).toLatin1()
                            + ";name=Hero&password=a%3Bb%26c+d&Browser=QMB";
    QVERIFY2(lines[1].startsWith("copydata code=12 kind=100 ") && lines[1].endsWith(" text=" + page),
             lines[1].constData());
}

void tst_PageOpening::login_captionOverTheMessageLimit_cutAndPageSent()
{
    if (inChild())
        QSKIP("parent case");
    QProcess browser;
    // Its megabyte of output goes to a file: a pipe nobody reads while the login runs would hold it.
    const QString heard = m_dir.path() + QStringLiteral("/long-caption.out");
    browser.setStandardOutputFile(heard);
    listenAsBrowser(browser);
    if (QTest::currentTestFailed())
        return;
    const QString folder = programFolder();
    QVERIFY(!folder.isEmpty());

    const ChildRun run = runChild(folder, "child_loginLongCaption");

    QVERIFY2(run.exitCode == 0, run.output.left(2000).constData());
    QVERIFY(browser.waitForFinished(10000));
    QFile output(heard);
    QVERIFY(output.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = output.readAll().trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    // The caption as much as fits one message (1 MiB of UTF-16), the icon whole.
    QVERIFY2(lines[0].startsWith("copydata code=10 kind=100 bytes=1048576 text=EEEE"), lines[0].left(80).constData());
    QVERIFY(lines[0].endsWith("E;/icons/hero.ico"));
    QVERIFY2(lines[1].startsWith("copydata code=12 kind=100 "), lines[1].constData());
    QVERIFY(lines[1].endsWith(";name=Hero&password=a%3Bb%26c+d&Browser=QMB"));
}

void tst_PageOpening::login_noBrowser_startsTvbWithWaitBesideLauncher()
{
    if (inChild())
        QSKIP("parent case");
    const QString folder = programFolder();
    QVERIFY(!folder.isEmpty());
    // The game browser stand-in: records its command line, then takes its window's title a moment
    // later, as a starting program does.
    QFile tvb(folder + QStringLiteral("/tvb"));
    QVERIFY(tvb.open(QIODevice::WriteOnly));
    // The script sleeps a second before listening, so the window does not exist yet when the
    // launcher starts looking for it.
    tvb.write("#!/bin/sh\nhere=$(dirname \"$0\")\necho \"$@\" > \"$here/tvb.args\"\nsleep 1\nexec \""
              + statusmsg().toUtf8() + "\" --listen \"Tarvel Status Bar\" --count 2 > \"$here/tvb.out\" 2>/dev/null\n");
    tvb.close();
    tvb.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const ChildRun run = runChild(folder, "child_login");

    QVERIFY2(run.exitCode == 0, run.output.constData());
    QFile args(folder + QStringLiteral("/tvb.args"));
    QVERIFY(args.open(QIODevice::ReadOnly));
    // echo of the arguments gives exactly "-wait" and a newline.
    QCOMPARE(args.readAll(), QByteArray("-wait\n"));
    const auto received = [&folder] {
        QFile out(folder + QStringLiteral("/tvb.out"));
        return out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    };
    QTRY_COMPARE_WITH_TIMEOUT(received().count('\n'), 2, 10000);
    const QList<QByteArray> lines = received().trimmed().split('\n');
    QVERIFY(lines[0].startsWith("copydata code=10 "));
    QVERIFY(lines[1].startsWith("copydata code=12 "));
}

void tst_PageOpening::login_browserNeverAppears_boxAfterBound()
{
    if (inChild())
        QSKIP("parent case");
    const QString folder = programFolder();
    QVERIFY(!folder.isEmpty());
    // A game browser that starts and keeps running, but never shows its window.
    QFile tvb(folder + QStringLiteral("/tvb"));
    QVERIFY(tvb.open(QIODevice::WriteOnly));
    // exec keeps the process id that the script wrote, so the pid file names the sleep itself.
    tvb.write("#!/bin/sh\necho $$ > \"$(dirname \"$0\")/tvb.pid\"\nexec sleep 60 >/dev/null 2>&1 </dev/null\n");
    tvb.close();
    tvb.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The timeout is raised to 90 seconds because the child waits out a bound of at least 30
    // seconds.
    const ChildRun run = runChild(folder, "child_loginTimesOut", {}, 90000);

    QFile pid(folder + QStringLiteral("/tvb.pid"));
    QVERIFY(pid.open(QIODevice::ReadOnly));
    ::kill(pid_t(pid.readAll().trimmed().toLongLong()), SIGTERM);
    QVERIFY2(run.exitCode == 0, run.output.constData());
}

// A game browser that is missing, cannot be run or ends before its window appears: nothing is
// left to wait for, and the box says so at once.
void tst_PageOpening::login_browserDoesNotCome_boxAtOnce_data()
{
    QTest::addColumn<QByteArray>("tvb"); // the file's content; empty: no file
    QTest::addColumn<bool>("executable");
    QTest::addColumn<QString>("why");
    QTest::newRow("missing") << QByteArray() << false << "<tvb> is missing.";
    QTest::newRow("not a program") << QByteArray("just text\n") << false << "<tvb> cannot be run.";
    QTest::newRow("ends at once") << QByteArray("#!/bin/sh\nexit 3\n") << true
                                  << "it ended before its window appeared.";
    QTest::newRow("ends after a while") << QByteArray("#!/bin/sh\nsleep 2\nexit 0\n") << true
                                        << "it ended before its window appeared.";
}

void tst_PageOpening::login_browserDoesNotCome_boxAtOnce()
{
    if (inChild())
        QSKIP("parent case");
    QFETCH(QByteArray, tvb);
    QFETCH(bool, executable);
    QFETCH(QString, why);
    const QString folder = programFolder();
    QVERIFY(!folder.isEmpty());
    const QString program = folder + QStringLiteral("/tvb");
    // An empty content writes no file, which gives the "missing" row.
    if (!tvb.isEmpty()) {
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(tvb);
        file.close();
        if (executable)
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The expected prompt names the full path of tvb in this folder in place of <tvb>.
    const QString prompt = QStringLiteral("The game browser could not be started: ")
                           + why.replace(QStringLiteral("<tvb>"), program)
                           + QStringLiteral(
                               "\r\n\r\nCheck that the program tvb is installed beside the launcher, then try again.");

    const ChildRun run = runChild(
        folder, "child_loginBrowserDoesNotCome",
        {QStringLiteral("TARVEL_CHILD_PROMPT=") + QString::fromLatin1(prompt.toUtf8().toBase64())});

    QVERIFY2(run.exitCode == 0, run.output.constData());
}

void tst_PageOpening::debugLog_entriesPerRequest_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("debug mode on") << "on";
    QTest::newRow("debug mode off") << "off";
    QTest::newRow("log not writable") << "unwritable";
}

void tst_PageOpening::debugLog_entriesPerRequest()
{
    if (inChild())
        QSKIP("parent case");
    QFETCH(QString, mode);
    const QString folder = programFolder();
    QVERIFY(!folder.isEmpty());
    const ChildRun run = runChild(folder, "child_debugLog", {QStringLiteral("TARVEL_CHILD_LOG_MODE=") + mode});
    QVERIFY2(run.exitCode == 0, run.output.constData());
}

// The name has blanks around it and the password has ';', '&' and a blank, so the page's trimming
// and encoding can be checked in the parent.
void tst_PageOpening::startChildWindow()
{
    m_hub = new launcher::frmStatus();
    m_window = new frmLauncher(m_hub);
    m_window->show();
    m_window->txtName->setText(QStringLiteral(" Hero "));
    m_window->txtPassword->setText(QStringLiteral("a;b&c d"));
}

void tst_PageOpening::child_login()
{
    if (!inChild())
        QSKIP("child case");
    launcher::basExplorer::CaptionText = QStringLiteral("Tarvel; Explorer");
    launcher::LauncherSettings::Icon.write(QStringLiteral("/icons/hero.ico"));
    startChildWindow();

    // A login that succeeds shows no box and unloads frmLauncher.
    QTest::mouseClick(m_window->cmdButton[0], Qt::LeftButton);

    QVERIFY(m_boxes.isEmpty());
    QVERIFY(!gui::IsFormLoaded(QStringLiteral("frmLauncher")));
}

void tst_PageOpening::child_loginLongCaption()
{
    if (!inChild())
        QSKIP("child case");
    // 600000 characters, larger than one message can hold.
    launcher::basExplorer::CaptionText = QString(600'000, QLatin1Char('E'));
    launcher::LauncherSettings::Icon.write(QStringLiteral("/icons/hero.ico"));
    startChildWindow();

    QTest::mouseClick(m_window->cmdButton[0], Qt::LeftButton);

    QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.titles().join(" | ") + " "
                                           + (m_boxes.isEmpty() ? QString() : m_boxes[0].prompt.left(300))));
    QVERIFY(!gui::IsFormLoaded(QStringLiteral("frmLauncher")));
}

void tst_PageOpening::child_loginTimesOut()
{
    if (!inChild())
        QSKIP("child case");
    startChildWindow();
    QElapsedTimer clock;
    clock.start();

    // The click returns only when the wait for the browser's window has ended.
    QTest::mouseClick(m_window->cmdButton[0], Qt::LeftButton);

    // The bound must have been waited out, but not much longer.
    QVERIFY(clock.elapsed() >= 30000);
    QVERIFY(clock.elapsed() < 40000);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Tarvel Browser"));
    QCOMPARE(m_boxes[0].style, int(gui::MB_ICONINFORMATION));
    QVERIFY(m_boxes[0].prompt.startsWith(QStringLiteral("The game browser could not be started")));
    // The window stays loaded with the password still typed in.
    QVERIFY(m_window && gui::IsFormLoaded(QStringLiteral("frmLauncher")));
    QCOMPARE(m_window->txtPassword->text(), QStringLiteral("a;b&c d"));
}

void tst_PageOpening::child_loginBrowserDoesNotCome()
{
    if (!inChild())
        QSKIP("child case");
    // The real shell: the started program is watched, which a test's handler cannot do.
    const platform::ShellHandler recorder = platform::SetShellHandler({});
    startChildWindow();
    QElapsedTimer clock;
    clock.start();

    QTest::mouseClick(m_window->cmdButton[0], Qt::LeftButton);

    platform::SetShellHandler(recorder);
    // Far below the 30-second bound of the timeout case: nothing is left to wait for.
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes[0].title, QStringLiteral("Tarvel Browser"));
    QCOMPARE(m_boxes[0].style, int(gui::MB_ICONINFORMATION));
    QCOMPARE(m_boxes[0].prompt, QString::fromUtf8(QByteArray::fromBase64(qgetenv("TARVEL_CHILD_PROMPT"))));
    QVERIFY(m_window && gui::IsFormLoaded(QStringLiteral("frmLauncher")));
    QCOMPARE(m_window->txtPassword->text(), QStringLiteral("a;b&c d"));
}

void tst_PageOpening::child_debugLog()
{
    if (!inChild())
        QSKIP("child case");
    const QString mode = qEnvironmentVariable("TARVEL_CHILD_LOG_MODE");
    const QString log = basic::ProgramFolder() + QStringLiteral("/logged.log");
    // The log is written in "on" and in "unwritable"; only "off" turns debug mode off.
    launcher::basExplorer::DebugMode = mode != QLatin1String("off");
    if (mode == QLatin1String("unwritable"))
        QVERIFY(QDir().mkdir(log));
    // A default browser that is not installed: the desktop's handler gets the page.
    QVERIFY(writeDefaultBrowser(QStringLiteral("/nonexistent/webbrowser")));
    startChildWindow();
    m_window->chkIE->setChecked(true);

    QTest::mouseClick(m_window->cmdButton[0], Qt::LeftButton);

    // With the log not writable, the page is not opened, an error box comes instead, and the
    // window stays loaded.
    if (mode == QLatin1String("unwritable")) {
        QVERIFY(m_shell.isEmpty());
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Error in GotoURL()"));
        QCOMPARE(m_boxes[0].style, 16);
        QCOMPARE(m_boxes[0].prompt, QStringLiteral("Err - 75 at Line 15\r\nPath/File access error"));
        QVERIFY(gui::IsFormLoaded(QStringLiteral("frmLauncher")));
        return;
    }
    QVERIFY(m_boxes.isEmpty());
    QCOMPARE(m_shell.size(), 1);
    QCOMPARE(m_shell[0].kind, platform::ShellRequest::OpenAddress);
    QVERIFY(!gui::IsFormLoaded(QStringLiteral("frmLauncher")));
    if (mode == QLatin1String("off")) {
        // With debug mode off, no log file is made at all.
        QVERIFY(!QFileInfo::exists(log));
        return;
    }
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // Every line ends in CR LF; once the last one is cut off, the split gives exactly six lines.
    QVERIFY(text.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = text.chopped(2).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[1], QString(75, QLatin1Char('-')));
    QCOMPARE(lines[2], platform::Sites::current().game + QStringLiteral("/tqchar.asp"));
    QCOMPARE(lines[4], QString(75, QLatin1Char('-')));
    // The 7-character password appears as eight asterisks, so the log does not show its length.
    QCOMPARE(lines[5], QStringLiteral("name=Hero&password=********&Browser=QMB"));
}

TARVEL_ENGINE_TEST_MAIN(tst_PageOpening, "")

#include "tst_pageopening.moc"
