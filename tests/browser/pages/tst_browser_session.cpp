// The browser in this process against the local game site: tabs, the toolbar's commands, Back and
// Forward, a page that closes itself, and the question of the emptied frame.
#include "tests/support/BoxRecorder.h"
#include "tests/support/BrowserProgramValues.h"
#include "tests/support/EngineTestMain.h"
#include "tests/support/GameSiteProcess.h"
#include "tests/support/LoadedForms.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/SitesFile.h"

#include "browser/base/modStuff.h"
#include "browser/pages/fpopBrowser.h"
#include "browser/pages/frmTarvelBrowser.h"
#include "browser/shell/Main.h"
#include "browser/shell/StandardToolbar.h"
#include "browser/shell/frmBrowser.h"
#include "browser/status/frmStatus.h"

#include "common/commandbars/CommandBarControl.h"
#include "common/commandbars/CommandBars.h"
#include "common/commandbars/TabWorkspace.h"
#include "common/webbrowser/WebBrowser.h"
#include "common/webbrowser/WebProfile.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWebEnginePage>

#include <memory>

using namespace browser;

namespace {

constexpr int LoadMs = 20000;

// Returns the browser frame if one exists, or null. Every helper below except tabs() uses the
// result directly, so call them only after the browser has been started.
frmBrowser *frame()
{
    return frmBrowser::Existing();
}

// Collects the workspace's shown windows, cast to page forms. A shown window that is not a page
// form becomes a null entry rather than being skipped. With no frame the list is empty, which is
// what the emptied-frame case waits for. The cases treat first() as the home tab and last() as the
// newest.
QList<frmTarvelBrowser *> tabs()
{
    QList<frmTarvelBrowser *> pages;
    if (frame())
        for (QWidget *window : frame()->Workspace->ShownWindows())
            pages << qobject_cast<frmTarvelBrowser *>(window);
    return pages;
}

// Finds the widget that the "Standard" toolbar made for the command bar button with this id, so a
// click goes through the same action a user's click does. It assumes that both the toolbar and the
// control exist.
QWidget *toolbarButton(int id)
{
    auto *toolBar = frame()->findChild<QToolBar *>(QStringLiteral("Standard"));
    return toolBar->widgetForAction(frame()->CommandBars->FindControl(commandbars::xtpControlButton, id)->action());
}

// Reads the enabled state from the command bar control itself, not from the toolbar widget that
// shows it.
bool buttonEnabled(int id)
{
    return frame()->CommandBars->FindControl(commandbars::xtpControlButton, id)->Enabled();
}

// Each page form lives inside a QMdiSubWindow, its parent widget. Activating that sub-window
// switches tabs without touching the tab strip.
void activate(frmTarvelBrowser *page)
{
    frame()->Workspace->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(page->parentWidget()));
}

} // namespace

// Each case starts the standalone browser, or reuses the one already running. Cleanup unloads its
// frame, so every case begins with no tabs, while the game site process and the sites file last
// for the whole run.
class tst_BrowserSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void standaloneStart_opensHomePageInATabWithItsTitle();
    void newCommand_addsATab_leavesTheCurrentOne_data();
    void newCommand_addsATab_leavesTheCurrentOne();
    void typedAddress_opensInANewTab_data();
    void typedAddress_opensInANewTab();
    void searchForTwoWords_requestsTheTextAsTyped_data();
    void searchForTwoWords_requestsTheTextAsTyped();
    void backAndForward_followTheActivePage_disabledOnTheGameSite();
    void pageThatClosesItself_closesItsTab();
    void titleChange_data();
    void titleChange();
    void secondLinkToTheSameTarget_leavesOneWindowOfThatName();
    void scriptWindowWithASize_becomesAPopup();
    void emptyFrameClicked_asksOpenNewWindow_data();
    void emptyFrameClicked_asksOpenNewWindow();

private:
    void startStandalone();
    QString game(const QString &path) const { return m_site.url(path); }
    // The same site under a name outside the game site's domain (127.0.0.1).
    QString elsewhere(const QString &path) const
    {
        return QStringLiteral("http://localhost:%1%2").arg(m_site.port()).arg(path);
    }

    // Started once in initTestCase. Cases read its per-path request log to count what the browser
    // asked for.
    GameSiteProcess m_site;
    // Holds sites.ini and the message log for the whole run.
    QTemporaryDir m_folder;
    // Recreated in init and dropped in cleanup, so recorded boxes and queued answers never carry
    // over from one case to the next.
    std::unique_ptr<BoxRecorder> m_boxes;
};

// The site must be running before its address can be written into the sites file. "Search" is the
// site's address followed by "/search?q=", so a search term is appended to it directly.
void tst_BrowserSession::initTestCase()
{
    QVERIFY(m_site.start());
    const QString sites = m_folder.filePath(QStringLiteral("sites.ini"));
    QVERIFY(writeSitesFile(sites, {{"Game", m_site.address()}, {"Search", m_site.address() + "/search?q="}}));
    useSitesFile(sites);
    modStuff::SetMessageLogFolder(m_folder.path());
}

void tst_BrowserSession::init()
{
    // Wiping the settings before each case stops state from an earlier case, such as a home page
    // or window layout, from leaking in.
    RemoveAllSettings();
    m_boxes = std::make_unique<BoxRecorder>();
}

void tst_BrowserSession::cleanup()
{
    // A standalone browser keeps its status window (and its tray icon) from one case to the next, as
    // it does after its frame closes: tray icons that come and go would disturb other tests that
    // use the same tray.
    if (basExplorer::WaitMode) {
        // In wait mode every form goes. Otherwise only the frame is unloaded, and its deferred
        // deletes are flushed so its widgets are gone before the next case counts tabs.
        UnloadAllForms();
    } else if (frame()) {
        frame()->Unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    m_boxes.reset();
}

void tst_BrowserSession::cleanupTestCase()
{
    UnloadAllForms();
}

// The first call in a run resets the program values and runs Main. Later calls find the status
// window that cleanup kept and only load the frame with a home page tab. Either way the start must
// end with exactly one tab titled "Emberhold".
void tst_BrowserSession::startStandalone()
{
    if (!frmStatus::Current()) {
        ResetProgramValues();
        Main();
    } else {
        // The start's first page, in the browser that is already running.
        frmBrowser::Load()->NewPage(basExplorer::HomePage());
    }
    QVERIFY(frame());
    QTRY_COMPARE_WITH_TIMEOUT(tabs().size(), 1, LoadMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabs().first()->windowTitle(), QStringLiteral("Emberhold"), LoadMs);
}

void tst_BrowserSession::standaloneStart_opensHomePageInATabWithItsTitle()
{
    startStandalone();
    frmTarvelBrowser *page = tabs().first();
    // The tab's Tag holds the address it was opened with: here the game site's root.
    QCOMPARE(page->Tag, game(QStringLiteral("/")));
    QTabBar *strip = frame()->Workspace->tabBar();
    QTRY_COMPARE(strip->tabText(0), QStringLiteral("Emberhold"));
    QVERIFY(strip->isVisible() && strip->height() > 0);
    QCOMPARE(frame()->AddressBox()->Text(), game(QStringLiteral("/")));
    // Exactly one request for "/" must be recorded in the site's log at this point.
    QCOMPARE(m_site.requestsFor(QStringLiteral("/")).size(), 1);
}

void tst_BrowserSession::newCommand_addsATab_leavesTheCurrentOne_data()
{
    // The same check runs twice: once through the toolbar's New button and once through the Ctrl+N
    // shortcut.
    QTest::addColumn<bool>("byKey");
    QTest::newRow("&New") << false;
    QTest::newRow("Ctrl+N") << true;
}

void tst_BrowserSession::newCommand_addsATab_leavesTheCurrentOne()
{
    QFETCH(bool, byKey);
    startStandalone();
    frmTarvelBrowser *first = tabs().first();
    // Moving the first tab off the home page first shows that New adds a tab rather than reusing
    // or renavigating the current one.
    first->wbrTarvel->Navigate2(game(QStringLiteral("/community/")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(first->windowTitle(), QStringLiteral("Emberhold Community"), LoadMs);
    if (byKey) {
        // The shortcut reaches the frame only while its window is active, hence the activation and
        // the wait before the key press.
        frame()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(frame()));
        QTest::keyClick(frame()->window(), Qt::Key_N, Qt::ControlModifier);
    } else {
        QTest::mouseClick(toolbarButton(ControlId::New), Qt::LeftButton);
    }
    QTRY_COMPARE_WITH_TIMEOUT(tabs().size(), 2, LoadMs);
    frmTarvelBrowser *added = tabs().last();
    // The creator shows the tab as it starts the navigation; the page names it when that begins.
    QTRY_COMPARE_WITH_TIMEOUT(added->Tag, game(QStringLiteral("/")), LoadMs);
    QTRY_COMPARE_WITH_TIMEOUT(added->windowTitle(), QStringLiteral("Emberhold"), LoadMs);
    // The new tab becomes active, and the first keeps its own address both in its Tag and in the
    // engine's location.
    QCOMPARE(frame()->ActivePage(), added);
    QCOMPARE(first->Tag, game(QStringLiteral("/community/")));
    QCOMPARE(first->wbrTarvel->LocationURL(), game(QStringLiteral("/community/")));
}

void tst_BrowserSession::typedAddress_opensInANewTab_data()
{
    QTest::addColumn<bool>("byGo");
    QTest::newRow("Enter in the address box") << false;
    QTest::newRow("&Go") << true;
}

void tst_BrowserSession::typedAddress_opensInANewTab()
{
    QFETCH(bool, byGo);
    startStandalone();
    // The address box is found by its object name and must be editable. setEditText puts the text
    // in without key events, so only the Enter or the Go click sends it.
    auto *box = frame()->findChild<QComboBox *>(QStringLiteral("control701"));
    QVERIFY(box && box->isEditable());
    const QString typed = elsewhere(QStringLiteral("/community/forums/"));
    box->setEditText(typed);
    if (byGo) {
        QTest::mouseClick(toolbarButton(ControlId::Go), Qt::LeftButton);
    } else {
        box->lineEdit()->setFocus();
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
    }
    QTRY_COMPARE_WITH_TIMEOUT(tabs().size(), 2, LoadMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabs().last()->Tag, typed, LoadMs);
    QTRY_COMPARE_WITH_TIMEOUT(tabs().last()->windowTitle(), QStringLiteral("Emberhold Forums"), LoadMs);
    // The home tab is left untouched: the typed address opened a second tab.
    QCOMPARE(tabs().first()->Tag, game(QStringLiteral("/")));
    // Off the game site, the box shows the page's own address.
    QCOMPARE(frame()->AddressBox()->Text(), typed);
}

void tst_BrowserSession::searchForTwoWords_requestsTheTextAsTyped_data()
{
    QTest::addColumn<bool>("byButton");
    QTest::newRow("Enter in the search box") << false;
    QTest::newRow("&Search") << true;
}

void tst_BrowserSession::searchForTwoWords_requestsTheTextAsTyped()
{
    QFETCH(bool, byButton);
    startStandalone();
    auto *searchBox = frame()->findChild<QLineEdit *>(QStringLiteral("control801"));
    // With settings just wiped, the search box starts out showing "Google".
    QCOMPARE(searchBox->text(), QStringLiteral("Google"));
    searchBox->setText(QStringLiteral("ember gate"));
    if (byButton) {
        QTest::mouseClick(toolbarButton(ControlId::Search), Qt::LeftButton);
    } else {
        searchBox->setFocus();
        QTest::keyClick(searchBox, Qt::Key_Return);
    }
    // Exactly one request for /search must arrive. The site records the target as it was sent.
    QTRY_COMPARE_WITH_TIMEOUT(m_site.requestsFor(QStringLiteral("/search")).size(), 1, LoadMs);
    // Appended as typed; the blank goes out as the engine writes any blank in an address.
    QCOMPARE(m_site.requestsFor(QStringLiteral("/search")).first().value(QStringLiteral("target")).toString(),
             QStringLiteral("/search?q=ember%20gate"));
    QCOMPARE(tabs().size(), 2);
    // The tab's Tag keeps the blank as typed, unlike the target the site received.
    QTRY_COMPARE_WITH_TIMEOUT(tabs().last()->Tag, game(QStringLiteral("/search?q=ember gate")), LoadMs);
}

void tst_BrowserSession::backAndForward_followTheActivePage_disabledOnTheGameSite()
{
    startStandalone();
    frmTarvelBrowser *home = tabs().first();
    // The second tab starts off the game site and then moves to the forums page. That gives it one
    // page of history: Back is enabled and Forward is disabled.
    frame()->GotoURL(elsewhere(QStringLiteral("/community/")), QString());
    QTRY_COMPARE_WITH_TIMEOUT(tabs().size(), 2, LoadMs);
    frmTarvelBrowser *other = tabs().last();
    QTRY_COMPARE_WITH_TIMEOUT(other->windowTitle(), QStringLiteral("Emberhold Community"), LoadMs);
    other->wbrTarvel->Navigate2(elsewhere(QStringLiteral("/community/forums/")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(other->windowTitle(), QStringLiteral("Emberhold Forums"), LoadMs);
    QTRY_VERIFY_WITH_TIMEOUT(buttonEnabled(ControlId::Back), LoadMs);
    QVERIFY(!buttonEnabled(ControlId::Forward));

    // The game site's page: both stay disabled, whatever its history.
    home->wbrTarvel->Navigate2(game(QStringLiteral("/vote/")), 0);
    activate(home);
    QTRY_COMPARE_WITH_TIMEOUT(home->windowTitle(), QStringLiteral("Vote for Emberhold"), LoadMs);
    // On a game site page the address box shows the site's root, not the /vote/ page that was
    // actually loaded.
    QCOMPARE(frame()->AddressBox()->Text(), game(QStringLiteral("/")));
    // A fixed pause rather than a poll, because the buttons must stay disabled and a poll would
    // pass at once.
    QTest::qWait(200);
    QVERIFY(!buttonEnabled(ControlId::Back));
    QVERIFY(!buttonEnabled(ControlId::Forward));

    activate(other);
    // Switching back to the other tab, the box and the buttons follow that tab's own address and
    // history.
    QCOMPARE(frame()->AddressBox()->Text(), elsewhere(QStringLiteral("/community/forums/")));
    QVERIFY(buttonEnabled(ControlId::Back));
    QTest::mouseClick(toolbarButton(ControlId::Back), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(other->windowTitle(), QStringLiteral("Emberhold Community"), LoadMs);
    QTRY_VERIFY_WITH_TIMEOUT(buttonEnabled(ControlId::Forward), LoadMs);
    // Back is disabled here because the tab's history begins at /community/, its first page.
    QVERIFY(!buttonEnabled(ControlId::Back));
    // Going back in one tab leaves the other tab's page alone.
    QCOMPARE(home->windowTitle(), QStringLiteral("Vote for Emberhold"));

    QTest::mouseClick(toolbarButton(ControlId::Forward), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(other->windowTitle(), QStringLiteral("Emberhold Forums"), LoadMs);
    QTRY_VERIFY_WITH_TIMEOUT(buttonEnabled(ControlId::Back) && !buttonEnabled(ControlId::Forward), LoadMs);
}

void tst_BrowserSession::pageThatClosesItself_closesItsTab()
{
    startStandalone();
    // close.asp closes itself after loading. The QPointer becomes null once the form is deleted,
    // and isUnloaded covers a form that is unloaded but not yet deleted.
    frame()->GotoURL(game(QStringLiteral("/tests/close.asp")), QString());
    QTRY_COMPARE_WITH_TIMEOUT(tabs().size(), 2, LoadMs);
    QPointer<frmTarvelBrowser> closing = tabs().last();
    QTRY_VERIFY_WITH_TIMEOUT(closing.isNull() || closing->isUnloaded(), LoadMs);
    QCOMPARE(tabs().size(), 1);
    // Only the home tab remains, and it keeps its title.
    QCOMPARE(frame()->Workspace->tabBar()->tabText(0), QStringLiteral("Emberhold"));
}

void tst_BrowserSession::titleChange_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("title");

    QTest::newRow("new title") << ""
                               << "Title changed";
    QTest::newRow("a title with http:// is not taken") << "?to=see%20http://example.com/"
                                                       << "Title before";
}

void tst_BrowserSession::titleChange()
{
    QFETCH(QString, query);
    QFETCH(QString, title);
    startStandalone();
    frame()->GotoURL(game(QStringLiteral("/tests/title.asp") + query), QString());
    QTRY_COMPARE_WITH_TIMEOUT(tabs().size(), 2, LoadMs);
    frmTarvelBrowser *page = tabs().last();
    QTRY_COMPARE_WITH_TIMEOUT(page->windowTitle(), QStringLiteral("Title before"), LoadMs);
    // The page changes its title 100 ms after loading.
    QTRY_COMPARE_WITH_TIMEOUT(
        page->wbrTarvel->LocationName(),
        title == QLatin1String("Title before") ? QStringLiteral("see http://example.com/") : title, LoadMs);
    // The tab hears of the page's new title once the engine tells it, a moment after the page has it.
    QTRY_COMPARE_WITH_TIMEOUT(page->windowTitle(), title, LoadMs);
}

void tst_BrowserSession::secondLinkToTheSameTarget_leavesOneWindowOfThatName()
{
    startStandalone();
    frmTarvelBrowser *checks = tabs().first();
    checks->wbrTarvel->Navigate2(game(QStringLiteral("/tests/")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(checks->windowTitle(), QStringLiteral("Browser checks"), LoadMs);
    // The links are clicked by script on the checks page, so no pointer position is involved.
    checks->wbrTarvel->page()->runJavaScript(QStringLiteral("document.getElementById('tavern1').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(tabs().size(), 2, LoadMs);
    frmTarvelBrowser *tavern = tabs().last();
    QTRY_COMPARE_WITH_TIMEOUT(tavern->Tag, game(QStringLiteral("/tests/tavern.asp?n=1")), LoadMs);
    // The first link's target name is recorded on the new tab as its FrameName.
    QCOMPARE(tavern->FrameName, QStringLiteral("tavern"));
    // The second link goes to the window of that name: one tavern tab, now on the second visit.
    checks->wbrTarvel->page()->runJavaScript(QStringLiteral("document.getElementById('tavern2').click()"));
    QTRY_COMPARE_WITH_TIMEOUT(tabs().last()->Tag, game(QStringLiteral("/tests/tavern.asp?n=2")), LoadMs);
    // A fixed pause, then the count must still be two, so no extra tab has appeared late.
    QTest::qWait(300);
    QCOMPARE(tabs().size(), 2);
    // The checks page is still the first tab: the second link reused the named tab instead of
    // replacing tabs.
    QCOMPARE(tabs().first(), checks);
}

void tst_BrowserSession::scriptWindowWithASize_becomesAPopup()
{
    startStandalone();
    // The features string asks for a window with both a width and a height, which opens a popup
    // form rather than a tab.
    frame()->GotoURL(game(QStringLiteral("/tests/open.asp?features=width=400,height=300")), QString());
    fpopBrowser *popup = nullptr;
    // LoadedForm yields null until a popup form is loaded. The assignment inside the condition
    // keeps the pointer once it appears.
    QTRY_VERIFY_WITH_TIMEOUT((popup = gui::LoadedForm<fpopBrowser>()) != nullptr, LoadMs);
    QTRY_COMPARE_WITH_TIMEOUT(popup->windowTitle(), QStringLiteral("Small Window"), LoadMs);
    // The size applies to the popup's browser widget, not to its outer window.
    QCOMPARE(popup->wbrTarvel->size(), QSize(400, 300));
    // The hidden page window that asked for it handed over and went: the home page and the opener stay.
    QTRY_COMPARE_WITH_TIMEOUT(tabs().size(), 2, LoadMs);
    // The tab count must stay at two after a pause, so the hidden window is not replaced by
    // another tab later.
    QTest::qWait(300);
    QCOMPARE(tabs().size(), 2);
}

void tst_BrowserSession::emptyFrameClicked_asksOpenNewWindow_data()
{
    QTest::addColumn<bool>("waitMode");
    QTest::addColumn<int>("answer");

    // The rows name the answers: 6 is the Yes row and 7 the No row. The box recorder hands that
    // value back as the box's result.
    QTest::newRow("Yes opens a page") << false << 6;
    QTest::newRow("No ends the program") << false << 7;
    QTest::newRow("No in wait mode ends the program") << true << 7;
}

void tst_BrowserSession::emptyFrameClicked_asksOpenNewWindow()
{
    QFETCH(bool, waitMode);
    QFETCH(int, answer);
    if (waitMode) {
        // Wait mode needs a fresh start: every form is unloaded, the values are reset with
        // "-wait", Main runs, and one home page tab is opened by hand.
        UnloadAllForms();
        ResetProgramValues(QStringLiteral("-wait"));
        Main();
        frmBrowser::Load()->NewPage(game(QStringLiteral("/")));
        QTRY_COMPARE_WITH_TIMEOUT(tabs().size(), 1, LoadMs);
    } else {
        startStandalone();
    }
    // The user closes the last tab; clicking the frame's empty area before that asks nothing.
    QTest::mouseClick(frame()->Workspace->viewport(), Qt::LeftButton);
    QTabBar *strip = frame()->Workspace->tabBar();
    // Closes the only tab with the close button on the right side of its tab.
    QTest::mouseClick(strip->tabButton(0, QTabBar::RightSide), Qt::LeftButton);
    QTRY_VERIFY(tabs().isEmpty());
    QVERIFY(!m_boxes->titles().contains(QStringLiteral("Open new Window")));

    // The answer is queued before the click, so the box gets it as soon as it is raised.
    m_boxes->answer(QStringLiteral("Open new Window"), answer);
    QTest::mouseClick(frame()->Workspace->viewport(), Qt::LeftButton);
    // Exactly one such box is raised, and only after the last tab has gone.
    QCOMPARE(m_boxes->titles().count(QStringLiteral("Open new Window")), 1);
    const gui::MessageBoxRequest &box = m_boxes->last();
    // The box must come with style 36 and this exact prompt.
    QCOMPARE(box.style, 36);
    QCOMPARE(box.prompt,
             QStringLiteral("You have closed all your browser windows, do you wish to open a new one?\r\n\r\n"
                            "If you click YES a new browser window will open, if you click NO this "
                            "application will close."));
    // After Yes, the frame stays and opens one tab on the game site's root.
    if (answer == 6) {
        QTRY_COMPARE_WITH_TIMEOUT(tabs().size(), 1, LoadMs);
        QCOMPARE(tabs().first()->Tag, game(QStringLiteral("/")));
        return;
    }
    QVERIFY(!frame());
    // After No, nothing is left loaded at all, not even the status window that cleanup otherwise
    // keeps.
    QCOMPARE(LoadedFormNames(), QStringList());
}

TARVEL_ENGINE_TEST_MAIN(tst_BrowserSession, "tvb")

#include "tst_browser_session.moc"
