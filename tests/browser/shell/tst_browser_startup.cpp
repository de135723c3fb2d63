// Main in this process: wait mode against standalone, the values it reads, its error report.
#include "tests/support/BoxRecorder.h"
#include "tests/support/BrowserProgramValues.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/EngineTestMain.h"
#include "tests/support/LoadedForms.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/SitesFile.h"

#include "browser/base/modStuff.h"
#include "browser/pages/frmTarvelBrowser.h"
#include "browser/shell/Main.h"
#include "browser/shell/frmBrowser.h"
#include "browser/status/frmStatus.h"

#include "common/platform/store/Settings.h"
#include "common/webbrowser/WebProfile.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace browser;

// Runs the browser's Main inside the test process, once per test: init clears stored settings,
// each test sets the command line with ResetProgramValues before calling Main, and cleanup unloads
// every form so the next Main starts with none loaded.
class tst_BrowserStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void commandLine_decidesWaitMode_data();
    void commandLine_decidesWaitMode();
    void noSettings_themeOne_andFrameTitleFromTheStatusWindow();
    void waitWithoutCaption_captionIsTheCommandLine();
    void actualStyleNotANumber_reportsErrorInMain_andLeavesNoWindow();
    void trayMenu_showsOnlyExit_andExitClosesEveryWindow();
    void open_withoutFrame_opensHomePage_withFrame_showsItAsItWas();

private:
    // Temporary folder that holds both the unreachable game site's setup and the message log.
    QTemporaryDir m_folder;
    // The home address returned by useUnreachableGameSite; pages opened at start are compared
    // against it.
    QString m_home;
};

void tst_BrowserStartup::initTestCase()
{
    // An empty result means the site could not be set up, and every test depends on it.
    m_home = useUnreachableGameSite(m_folder.path());
    QVERIFY(!m_home.isEmpty());
    // Sends the message log into the temporary folder rather than beside the program.
    modStuff::SetMessageLogFolder(m_folder.path());
}

void tst_BrowserStartup::init()
{
    // Each test must start with nothing stored; the theme test relies on no stored ActualStyle.
    RemoveAllSettings();
}

void tst_BrowserStartup::cleanup()
{
    // Without this, forms from the last test would stay loaded and LoadedFormNames comparisons
    // would fail.
    UnloadAllForms();
}

void tst_BrowserStartup::commandLine_decidesWaitMode_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("waitMode");

    // Only the exact lowercase "-wait" turns wait mode on; changing case or adding a trailing
    // blank leaves it off.
    QTest::newRow("-wait") << "-wait" << true;
    QTest::newRow("-WAIT") << "-WAIT" << false;
    QTest::newRow("-wait and a blank") << "-wait " << false;
    QTest::newRow("a web address") << "http://127.0.0.1:9/other.asp" << false;
    QTest::newRow("nothing") << "" << false;
}

void tst_BrowserStartup::commandLine_decidesWaitMode()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, waitMode);
    ResetProgramValues(commandLine);
    // Keeps the message boxes shown while Main runs, so they can be counted and read.
    BoxRecorder boxes;
    Main();
    QCOMPARE(basExplorer::WaitMode, waitMode);
    QVERIFY(frmStatus::Current());
    // The status window is loaded first in both modes.
    QCOMPARE(LoadedFormNames().first(), QStringLiteral("frmStatus"));
    // No tray icon in wait mode.
    QCOMPARE(frmStatus::Current()->IconShown(), !waitMode);
    if (waitMode) {
        QCOMPARE(LoadedFormNames(), QStringList {QStringLiteral("frmStatus")});
        return;
    }
    // Outside wait mode, Main goes on to load the frame and its first page.
    QCOMPARE(LoadedFormNames(), (QStringList {QStringLiteral("frmStatus"), QStringLiteral("frmBrowser"),
                                              QStringLiteral("frmTarvelBrowser")}));
    // The first page opens the home page, whatever the command line holds.
    auto *page = qobject_cast<frmTarvelBrowser *>(gui::Form::Forms().last());
    // The page's Tag is set as it loads, so the check retries until it holds the home address.
    QTRY_COMPARE(page->Tag, m_home);
    QVERIFY(page->isVisible());
    QVERIFY(basExplorer::PendingUrl.isEmpty());
}

void tst_BrowserStartup::noSettings_themeOne_andFrameTitleFromTheStatusWindow()
{
    ResetProgramValues();
    // Starts from theme 3, so the check shows Main resets it to theme 1 when nothing is stored.
    basExplorer::ActualStyle = 3;
    BoxRecorder boxes;
    Main();
    QCOMPARE(basExplorer::ActualStyle, 1);
    QVERIFY(basExplorer::FrameRef);
    QCOMPARE(basExplorer::FrameRef->windowTitle(), QStringLiteral("Tarvel Browser"));
}

void tst_BrowserStartup::waitWithoutCaption_captionIsTheCommandLine()
{
    ResetProgramValues(QStringLiteral("-wait"));
    BoxRecorder boxes;
    Main();
    QCOMPARE(basExplorer::CaptionText, QStringLiteral("-wait"));
    QVERIFY(boxes.isEmpty());
}

void tst_BrowserStartup::actualStyleNotANumber_reportsErrorInMain_andLeavesNoWindow()
{
    // A stored ActualStyle that is not a number makes Main fail while reading it.
    platform::WriteSetting(QStringLiteral("Qel Shared"), QStringLiteral("Settings"), QStringLiteral("ActualStyle"),
                           QStringLiteral("abc"));
    ResetProgramValues();
    BoxRecorder boxes;
    Main();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, QStringLiteral("Error in Main"));
    // The prompt joins the error number and its text with no separator.
    QCOMPARE(boxes[0].prompt, QStringLiteral("Err - 13Type mismatch"));
    QCOMPARE(boxes[0].style, 16);
    // The program then has no window and ends.
    QVERIFY(gui::Form::Forms().isEmpty());
}

void tst_BrowserStartup::trayMenu_showsOnlyExit_andExitClosesEveryWindow()
{
    ResetProgramValues();
    BoxRecorder boxes;
    Main();
    frmStatus *status = frmStatus::Current();
    QStringList shown;
    for (const QAction *action : status->mnuFile->actions()) {
        if (action->isVisible())
            shown << action->text();
    }
    // Hidden actions are skipped, so only Exit is seen in the tray menu.
    QCOMPARE(shown, QStringList {QStringLiteral("Exit")});
    QCOMPARE(status->mnuFile->defaultAction(), status->mnuExit);
    // A left double-click does nothing.
    status->Form_MouseMove(515);
    QVERIFY(!status->mnuFile->isVisible());
    // The three forms are frmStatus, frmBrowser and frmTarvelBrowser.
    QCOMPARE(gui::Form::Forms().size(), 3);

    status->mnuExit->trigger();
    QVERIFY(gui::Form::Forms().isEmpty());
    // Exit also clears the frame reference, so a later Open would have to build a new frame.
    QVERIFY(!basExplorer::FrameRef);
}

void tst_BrowserStartup::open_withoutFrame_opensHomePage_withFrame_showsItAsItWas()
{
    // Wait mode loads only the status window, so the first Open has to build the frame and page.
    ResetProgramValues(QStringLiteral("-wait"));
    BoxRecorder boxes;
    Main();
    frmStatus::Current()->mnuOpen_Click();
    QCOMPARE(LoadedFormNames(), (QStringList {QStringLiteral("frmStatus"), QStringLiteral("frmBrowser"),
                                              QStringLiteral("frmTarvelBrowser")}));
    auto *page = qobject_cast<frmTarvelBrowser *>(gui::Form::Forms().last());
    QVERIFY(page->isVisible());
    QTRY_COMPARE(page->Tag, m_home);

    // The frame comes back as it was before it was minimised.
    for (const Qt::WindowState before : {Qt::WindowNoState, Qt::WindowMaximized, Qt::WindowNoState}) {
        basExplorer::FrameRef->setWindowState(before);
        basExplorer::FrameRef->showMinimized();
        frmStatus::Current()->mnuOpen_Click();
        QCOMPARE(basExplorer::FrameRef->windowState(), before);
        QVERIFY(basExplorer::FrameRef->isVisible());
    }
    // Repeated Opens reuse the same frame and page rather than loading new ones.
    QCOMPARE(LoadedFormNames().size(), 3);
    QVERIFY(boxes.isEmpty());
}

TARVEL_ENGINE_TEST_MAIN(tst_BrowserStartup, "tvb")

#include "tst_browser_startup.moc"
