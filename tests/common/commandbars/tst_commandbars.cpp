// The command bars: finding controls, the execute and update events, images, the tab workspace and
// the theme sheet in effect.
#include "common/commandbars/CommandBar.h"
#include "common/commandbars/CommandBarControl.h"
#include "common/commandbars/CommandBars.h"
#include "common/commandbars/TabWorkspace.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace commandbars;

// Each test gets a fresh window and fresh command bars from init, and cleanup removes them, so no
// row sees key bindings or controls added by another.
class tst_CommandBars : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findControl_data();
    void findControl();
    void userAction_raisesExecuteOnce_data();
    void userAction_raisesExecuteOnce();
    void comboBox_noChoice_raisesNothing_data();
    void comboBox_noChoice_raisesNothing();
    void comboBox_listEmptiedOrSameTextSet_keepsTextCaretAndSelection_data();
    void comboBox_listEmptiedOrSameTextSet_keepsTextCaretAndSelection();
    void update_reachesShownControlsOnly();
    void click_leavesCheckedToTheProgram();
    void loadImages_givesEachIdItsSlice();
    void workspace_hiddenWindowHasNoTabUntilShown();
    void workspace_middleClickClosesThatTab();
    void workspace_tabShownInUnseenArea_fillsAreaOnceShown();
    void customControl_borrowsTheWindow_andGivesItBackWhenTheBarGoes();
    void theme_sheetInEffect_data();
    void theme_sheetInEffect();

private:
    QMainWindow *m_window = nullptr;
    // Created with m_window passed to its constructor; the tests delete only the window, never
    // this object directly.
    CommandBars *m_bars = nullptr;
    // The one bar that init adds, holding button 100, a label with id 0, combo box 701, edit box
    // 801 and popup 4000, whose list holds button 4002.
    CommandBar *m_standard = nullptr;
};

// Builds the same window for every test; it is shown and exposed before any test clicks or types,
// because mouse and key events need a window on the screen.
void tst_CommandBars::init()
{
    m_window = new QMainWindow;
    m_bars = new CommandBars(m_window);
    // The menu bar is hidden but still counted, as the Count check in findControl shows.
    m_bars->ActiveMenuBar()->SetVisible(false);
    m_standard = m_bars->Add(QStringLiteral("Standard"), xtpBarTop);
    m_standard->Add(xtpControlButton, 100, QStringLiteral("&New"));
    m_standard->Add(xtpControlLabel, 0, QStringLiteral("Address"));
    // The tests treat this combo box as editable and reach its text through lineEdit().
    m_standard->Add(xtpControlComboBox, 701, QStringLiteral("&Links"))->SetDropDownListStyle(true);
    m_standard->Add(xtpControlEdit, 801, QStringLiteral("&Search"));
    CommandBarControl *themes = m_standard->Add(xtpControlPopup, 4000, QStringLiteral("&Themes"));
    themes->PopupBar()->Add(xtpControlButton, 4002, QStringLiteral("Black"));
    m_window->resize(900, 400);
    m_window->show();
    // A QVERIFY failing here aborts the test before its body runs.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void tst_CommandBars::cleanup()
{
    // Deleting the window also deletes the widgets the tests looked up inside it; delete on null
    // does nothing, which covers the test that deletes m_window itself.
    delete m_window;
    m_window = nullptr;
    // The resource file is set through a static call, so it outlives the window; clearing it here
    // keeps the theme rows' sheet out of later tests.
    CommandBars::SetGlobalResourceFile({});
}

void tst_CommandBars::findControl_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("caption"); // empty: none found

    QTest::newRow("button") << int(xtpControlButton) << 100 << "&New";
    QTest::newRow("any kind") << int(xtpControlAny) << 701 << "&Links";
    QTest::newRow("item of a popup") << int(xtpControlButton) << 4002 << "Black";
    // Id 701 exists, but as a combo box, so asking for an edit box with that id finds nothing;
    // only xtpControlAny, as in the second row, ignores the kind.
    QTest::newRow("wrong kind") << int(xtpControlEdit) << 701 << "";
    QTest::newRow("unknown id") << int(xtpControlAny) << 999 << "";
}

void tst_CommandBars::findControl()
{
    QFETCH(int, type);
    QFETCH(int, id);
    QFETCH(QString, caption);
    // The whole set of bars and the Standard bar alone must give the same answer, even for the
    // popup's item, which sits one level down inside popup 4000.
    for (CommandBarControl *found :
         {m_bars->FindControl(XTPControlType(type), id), m_standard->FindControl(XTPControlType(type), id)})
        QCOMPARE(found ? found->Caption() : QString(), caption);
    // The hidden menu bar still counts: Count is 2 and the Standard bar is Item(2), so items are
    // numbered from 1 with the menu bar first.
    QCOMPARE(m_bars->Count(), 2);
    QCOMPARE(m_bars->Item(2), m_standard);
}

void tst_CommandBars::userAction_raisesExecuteOnce_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expectedId");

    QTest::newRow("button click") << "click 100" << 100;
    QTest::newRow("Enter in the combo box") << "enter 701" << 701;
    // Enter on text that equals a list entry must still give a single Execute, not one for the
    // Enter and another for the matching entry.
    QTest::newRow("Enter in the combo box on a listed text") << "enter listed 701" << 701;
    QTest::newRow("list entry chosen") << "choose 701" << 701;
    QTest::newRow("Enter in the edit box") << "enter 801" << 801;
    QTest::newRow("popup item") << "trigger 4002" << 4002;
    QTest::newRow("key binding") << "key Ctrl+N" << 100;
}

void tst_CommandBars::userAction_raisesExecuteOnce()
{
    QFETCH(QString, action);
    QFETCH(int, expectedId);
    // Bound for every row; the count of 1 in the other rows shows that the binding does not fire
    // on its own.
    m_bars->AddKeyBinding(FCONTROL, 'N', 100);
    QSignalSpy executed(m_bars, &CommandBars::Execute);
    // Control widgets carry the object name control followed by their id, which is how the test
    // finds them.
    auto *combo = m_window->findChild<QComboBox *>(QStringLiteral("control701"));
    auto *edit = m_window->findChild<QLineEdit *>(QStringLiteral("control801"));
    QVERIFY(combo && edit);
    // One list entry is needed for the choose row to pick and for the listed row to match.
    combo->addItem(QStringLiteral("http://a.example/"));

    if (action == QLatin1String("click 100")) {
        auto *toolBar = m_window->findChild<QToolBar *>(QStringLiteral("Standard"));
        // The click goes through the tool bar's widget for the control's action, so the real
        // button is pressed rather than trigger being called.
        QTest::mouseClick(toolBar->widgetForAction(m_bars->FindControl(xtpControlButton, 100)->action()),
                          Qt::LeftButton);
    } else if (action.startsWith(QLatin1String("enter"))) {
        // The cast gives both branches one type; for the combo box, Enter goes to its line edit,
        // where the text is typed.
        QWidget *target = action.endsWith(QLatin1String("801")) ? static_cast<QWidget *>(edit) : combo->lineEdit();
        if (action.contains(QLatin1String("listed")))
            combo->setEditText(QStringLiteral("http://a.example/"));
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
    } else if (action == QLatin1String("choose 701")) {
        combo->showPopup();
        // The list opens asynchronously, so the test waits for its view before sending Return,
        // which picks the current entry.
        QTRY_VERIFY(combo->view()->isVisible());
        QTest::keyClick(combo->view(), Qt::Key_Return);
    } else if (action == QLatin1String("trigger 4002")) {
        // Triggered directly, the way a menu item would be, without opening the popup.
        m_bars->FindControl(xtpControlButton, 4002)->action()->trigger();
    } else {
        // The window is activated, and the test waits for it, before Ctrl+N is typed, because the
        // key binding is expected to work in the active window.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        QTest::keyClick(m_window, Qt::Key_N, Qt::ControlModifier);
    }
    QCOMPARE(executed.count(), 1);
    // The signal's first argument is the executed control, read back here as a CommandBarControl
    // pointer.
    QCOMPARE(executed.first().first().value<CommandBarControl *>()->Id(), expectedId);
}

void tst_CommandBars::comboBox_noChoice_raisesNothing_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("a listed text typed, then the focus leaves") << "leave";
    QTest::newRow("arrow key in the closed list") << "arrow";
    QTest::newRow("list opened and closed") << "escape";
}

void tst_CommandBars::comboBox_noChoice_raisesNothing()
{
    QFETCH(QString, action);
    QSignalSpy executed(m_bars, &CommandBars::Execute);
    auto *combo = m_window->findChild<QComboBox *>(QStringLiteral("control701"));
    auto *edit = m_window->findChild<QLineEdit *>(QStringLiteral("control801"));
    // After addItem on an empty combo box the first entry is current, so one Down moves to the
    // second, as the arrow branch checks.
    combo->addItem(QStringLiteral("http://a.example/"));
    combo->addItem(QStringLiteral("http://b.example/"));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    combo->setFocus();
    if (action == QLatin1String("leave")) {
        // The typed text matches the second entry exactly, yet moving the focus away must not
        // count as choosing it.
        combo->setEditText(QStringLiteral("http://b.example/"));
        edit->setFocus();
        QVERIFY(edit->hasFocus());
    } else if (action == QLatin1String("arrow")) {
        QTest::keyClick(combo, Qt::Key_Down);
        QCOMPARE(combo->currentText(), QStringLiteral("http://b.example/"));
    } else {
        combo->showPopup();
        QTRY_VERIFY(combo->view()->isVisible());
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QTRY_VERIFY(!combo->view()->isVisible());
    }
    // Waits briefly so that any signal sent later through the event loop is counted before the
    // check for zero.
    QTest::qWait(50);
    QCOMPARE(executed.count(), 0);
}

void tst_CommandBars::comboBox_listEmptiedOrSameTextSet_keepsTextCaretAndSelection_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("selectionStart"); // -1: none, the caret at 4
    QTest::addColumn<int>("selectionLength");

    QTest::newRow("list emptied, caret") << "reset" << -1 << 0;
    // (5, 5) and (10, -5) select the same five characters, chips, with the caret at 10 in one case
    // and at 5 in the other.
    QTest::newRow("list emptied, selection") << "reset" << 5 << 5;
    QTest::newRow("list emptied, selection made leftwards") << "reset" << 10 << -5;
    QTest::newRow("same text set, caret") << "same text" << -1 << 0;
    QTest::newRow("same text set, selection") << "same text" << 5 << 5;
}

void tst_CommandBars::comboBox_listEmptiedOrSameTextSet_keepsTextCaretAndSelection()
{
    QFETCH(QString, action);
    QFETCH(int, selectionStart);
    QFETCH(int, selectionLength);
    CommandBarControl *control = m_bars->FindControl(xtpControlComboBox, 701);
    auto *combo = m_window->findChild<QComboBox *>(QStringLiteral("control701"));
    // AddItem gives the list one entry, so ListCount afterwards shows whether ResetContent emptied
    // it.
    control->AddItem(QStringLiteral("http://a.example/"));
    control->SetText(QStringLiteral("fish chips"));
    QLineEdit *line = combo->lineEdit();
    if (selectionStart < 0)
        line->setCursorPosition(4);
    else
        line->setSelection(selectionStart, selectionLength);
    // The caret is read after the selection is made, since setSelection moves it to start plus
    // length: 10 for (5, 5), 5 for (10, -5) and 4 in the caret rows.
    const int caret = line->cursorPosition();
    if (action == QLatin1String("reset"))
        control->ResetContent();
    else
        control->SetText(QStringLiteral("fish chips"));
    QCOMPARE(control->Text(), QStringLiteral("fish chips"));
    QCOMPARE(line->cursorPosition(), caret);
    // With no selection the selected text is empty; otherwise it must still be chips, so neither
    // step may clear or shift the selection.
    QCOMPARE(line->selectedText(), selectionStart < 0 ? QString() : QStringLiteral("chips"));
    QCOMPARE(control->ListCount(), action == QLatin1String("reset") ? 0 : 1);
}

// Update is expected again and again for controls on the screen, but never for controls on a
// hidden bar, controls hidden themselves, or items in a closed popup list.
void tst_CommandBars::update_reachesShownControlsOnly()
{
    CommandBar *hiddenBar = m_bars->Add(QStringLiteral("Hidden"), xtpBarTop);
    hiddenBar->Add(xtpControlButton, 555, QStringLiteral("Hidden"));
    hiddenBar->SetVisible(false);
    m_bars->FindControl(xtpControlEdit, 801)->SetVisible(false);
    // A set, because each control is updated many times and only which ids arrived matters.
    QSet<int> updated;
    connect(m_bars, &CommandBars::Update, this,
            [&updated](CommandBarControl *control) { updated.insert(control->Id()); });
    // Waits for the first round to reach the combo box, then longer still, so that a missing id is
    // known to be absent rather than just late.
    QTRY_VERIFY(updated.contains(701));
    QTest::qWait(250); // a few more rounds
    // Popup control 4000 sits on the bar itself and is updated even though its list is not.
    QVERIFY(updated.contains(100) && updated.contains(4000));
    QVERIFY(!updated.contains(555));
    QVERIFY(!updated.contains(801));
    QVERIFY(!updated.contains(4002)); // the popup's list is closed
}

// Triggering the action must not flip the checked state, which stays at whatever SetChecked last
// set: false, then true.
void tst_CommandBars::click_leavesCheckedToTheProgram()
{
    CommandBarControl *black = m_bars->FindControl(xtpControlButton, 4002);
    black->SetChecked(false);
    black->action()->trigger();
    QVERIFY(!black->action()->isChecked());
    black->SetChecked(true);
    black->action()->trigger();
    QVERIFY(black->action()->isChecked());
}

void tst_CommandBars::loadImages_givesEachIdItsSlice()
{
    // Slice n is filled with grey level n * 30; magenta is transparent.
    QPixmap strip(48, 16);
    // Everything not painted grey stays magenta, which LoadImages turns transparent.
    strip.fill(QColor(255, 0, 255));
    QPainter painter(&strip);
    // Only the top half of slices 1 and 2 is painted; slice 0 stays all magenta.
    painter.fillRect(16, 0, 16, 8, QColor(30, 30, 30));
    painter.fillRect(32, 0, 16, 8, QColor(60, 60, 60));
    // The painter is ended before the pixmap is handed on, so no painting is still open on it.
    painter.end();
    // Ids map to slices by position (0 to slice 0, 100 to slice 1, 4002 to slice 2), and the check
    // on Icon(0) expects no icon for id 0.
    m_bars->LoadImages(strip, {0, 100, 4002}, QColor(255, 0, 255));
    const QImage newImage = m_bars->FindControl(xtpControlButton, 100)->action()->icon().pixmap(16).toImage();
    QCOMPARE(QColor(newImage.pixel(0, 0)), QColor(30, 30, 30));
    // Row 12 lies in the unpainted lower half, so its alpha must be 0.
    QCOMPARE(qAlpha(newImage.pixel(0, 12)), 0);
    QCOMPARE(QColor(m_bars->Icon(4002).pixmap(16).toImage().pixel(0, 0)), QColor(60, 60, 60));
    QVERIFY(m_bars->Icon(0).isNull());
}

// A window added while hidden gets no visible tab and is not active; once shown, its tab becomes
// visible, active and titled after the window, and a later icon change reaches the tab.
void tst_CommandBars::workspace_hiddenWindowHasNoTabUntilShown()
{
    TabWorkspace *workspace = m_bars->ShowTabWorkspace(true);
    QTabBar *tabs = workspace->tabBar();
    auto *first = new QWidget;
    first->setWindowTitle(QStringLiteral("First"));
    first->hide();
    workspace->AddWindow(first);
    QVERIFY(workspace->ShownWindows().isEmpty());
    QVERIFY(!workspace->ActiveWindow());
    first->show();
    QCOMPARE(workspace->ShownWindows(), QList<QWidget *> {first});
    // The tab bar is laid out after the show, so the test waits until it is visible and has a
    // height.
    QTRY_VERIFY(tabs->isVisible() && tabs->height() > 0);

    auto *second = new QWidget;
    second->setWindowTitle(QStringLiteral("Second"));
    second->hide();
    workspace->AddWindow(second);
    // The second window's tab exists at index 1 but is hidden, and the first window stays active.
    QVERIFY(!tabs->isTabVisible(1));
    QCOMPARE(workspace->ActiveWindow(), first);
    second->show();
    QVERIFY(tabs->isTabVisible(1));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Second"));
    QCOMPARE(workspace->ActiveWindow(), second);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    // The icon is set after the tab exists, so the tab must follow changes to the window's icon.
    second->setWindowIcon(QIcon(red));
    QCOMPARE(QColor(tabs->tabIcon(1).pixmap(16).toImage().pixel(8, 8)), QColor(Qt::red));
}

void tst_CommandBars::workspace_middleClickClosesThatTab()
{
    TabWorkspace *workspace = m_bars->ShowTabWorkspace(true);
    // A QPointer becomes null when its window is deleted, which is how the test sees the close
    // complete.
    QList<QPointer<QWidget>> windows;
    for (const char *title : {"One", "Two", "Three"}) {
        auto *window = new QWidget;
        // Closing must delete the window for the QPointer check to pass.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(QLatin1String(title));
        workspace->AddWindow(window);
        window->show();
        windows.append(window);
    }
    // Moved tabs still close the window they show.
    workspace->tabBar()->moveTab(0, 2);
    // After tab 0 moves to 2, the order is Two, Three, One.
    QTabBar *tabs = workspace->tabBar();
    QCOMPARE(tabs->tabText(2), QStringLiteral("One"));
    QTest::mouseClick(tabs, Qt::MiddleButton, {}, tabs->tabRect(2).center());
    // Deletion on close happens later through the event loop, so the test waits for the pointer to
    // clear.
    QTRY_VERIFY(windows[0].isNull());
    QCOMPARE(workspace->ShownWindows().size(), 2);
    // With One gone, Two is still first.
    QCOMPARE(tabs->tabText(0), QStringLiteral("Two"));
}

// A window made ahead: its tab shown once while the area was not on the screen (painted there,
// given its native window), hidden again, then shown once the area is on the screen.
void tst_CommandBars::workspace_tabShownInUnseenArea_fillsAreaOnceShown()
{
    // The test uses a window of its own that stays hidden until later, so the workspace area is
    // off the screen when the page is first shown.
    QMainWindow window;
    auto *bars = new CommandBars(&window);
    window.resize(900, 400);
    TabWorkspace *workspace = bars->ShowTabWorkspace(true);
    auto *page = new QWidget;
    page->hide();
    QMdiSubWindow *tab = workspace->AddWindow(page);
    page->show();
    window.grab();
    window.winId();
    // Hidden again, so that the later show is the one that must fit the viewport.
    page->hide();

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    page->show();
    // Once shown on a visible window, the sub-window must be maximized and cover exactly the
    // workspace viewport.
    QVERIFY(tab->isMaximized());
    QCOMPARE(tab->geometry(), workspace->viewport()->rect());
}

// A custom control shows a widget it does not own: SetHandle moves the widget out of its owner,
// another bar can take it over, and when the last bar holding it goes, the widget returns to its
// owner, hidden.
void tst_CommandBars::customControl_borrowsTheWindow_andGivesItBackWhenTheBarGoes()
{
    QWidget owner;
    auto *box = new QWidget(&owner);
    box->setFixedSize(100, 15);
    m_standard->Add(xtpControlCustom, 703, QString())->SetHandle(box);
    QVERIFY(box->parentWidget() != &owner);
    QCOMPARE(m_bars->FindControl(xtpControlCustom, 703)->Handle(), box);

    // A second frame's bar takes it over while the first one is still there.
    auto *second = new QMainWindow;
    auto *secondBars = new CommandBars(second);
    secondBars->Add(QStringLiteral("Standard"), xtpBarTop)->Add(xtpControlCustom, 703, QString())->SetHandle(box);
    // Deleting the first window must not delete the box now held by the second bar; m_window is
    // cleared so that cleanup does not delete it again.
    delete m_window;
    m_window = nullptr;
    QCOMPARE(secondBars->FindControl(xtpControlCustom, 703)->Handle(), box);
    QVERIFY(box->parentWidget() != &owner);

    // Deleting the second frame must hand the box back to its owner and leave it hidden.
    delete second;
    QCOMPARE(box->parentWidget(), &owner);
    QVERIFY(box->isHidden());
}

void tst_CommandBars::theme_sheetInEffect_data()
{
    QTest::addColumn<int>("visualTheme");
    QTest::addColumn<QString>("resourceFile"); // "file": a sheet written by the test
    QTest::addColumn<QString>("expected"); // "built-in", "file" or "none"

    QTest::newRow("Office 2007, no resource file") << int(xtpThemeOffice2007) << ""
                                                   << "built-in";
    QTest::newRow("Office 2007, resource file") << int(xtpThemeOffice2007) << "file"
                                                << "file";
    // A path to a file that is never written falls back to the built-in sheet.
    QTest::newRow("Office 2007, missing resource file") << int(xtpThemeOffice2007) << "missing"
                                                        << "built-in";
    // The native theme uses no sheet, even when a resource file exists.
    QTest::newRow("native look") << int(xtpThemeNativeWinXP) << "file"
                                 << "none";
}

void tst_CommandBars::theme_sheetInEffect()
{
    QFETCH(int, visualTheme);
    QFETCH(QString, resourceFile);
    QFETCH(QString, expected);
    // The directory and the written sheet are removed when the test returns.
    QTemporaryDir dir;
    const QString sheet = QStringLiteral("QToolBar { background: #123456; }");
    QString path;
    if (resourceFile == QLatin1String("file")) {
        path = dir.filePath(QStringLiteral("Theme.qss"));
        // The QFile closes when the block ends, so the written sheet is in the file before the
        // bars read it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sheet.toUtf8());
    } else if (resourceFile == QLatin1String("missing")) {
        path = dir.filePath(QStringLiteral("Missing.qss"));
    }
    m_bars->SetVisualTheme(visualTheme);
    CommandBars::SetGlobalResourceFile(path);
    // The theme and the resource file are set first and RefreshMetrics applies them; the sheet is
    // then read back from the window.
    m_bars->RefreshMetrics();
    const QString inEffect = m_window->styleSheet();
    if (expected == QLatin1String("file"))
        QCOMPARE(inEffect, sheet);
    else if (expected == QLatin1String("none"))
        QVERIFY(inEffect.isEmpty());
    else
        QVERIFY(inEffect.contains(QLatin1String("Office 2007 Blue")));
    // The bars must report the same sheet that the window holds.
    QCOMPARE(m_bars->StyleSheetInEffect(), inEffect);
}

QTEST_MAIN(tst_CommandBars)
#include "tst_commandbars.moc"
