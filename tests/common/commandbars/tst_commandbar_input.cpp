// The command bars' boxes under the real keyboard and pointer (xdotool on the test display): what
// raises the execute event, once, and what does not.
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"

#include "common/commandbars/CommandBar.h"
#include "common/commandbars/CommandBarControl.h"
#include "common/commandbars/CommandBars.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

using namespace commandbars;

// Each row clicks one box with the real pointer and plays its steps through xdotool. It then
// checks the box's text and how many times Execute was raised.
class tst_CommandBarInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void userInput_data();
    void userInput();

private:
    void xdotool(const QStringList &arguments) { desktop::run(QStringLiteral("xdotool"), arguments); }
    // This is the native window id that xdotool's --window option takes.
    QString windowId() const { return QString::number(m_window->winId()); }
    void clickAt(QWidget *widget, QPoint point);

    QMainWindow *m_window = nullptr;
    CommandBars *m_bars = nullptr;
};

void tst_CommandBarInput::initTestCase()
{
    // The whole class is skipped where xdotool cannot be found.
    SKIP_WITHOUT_TOOLS("xdotool");
}

void tst_CommandBarInput::init()
{
    // A new window is made per test and deleted in cleanup.
    m_window = new QMainWindow;
    m_bars = new CommandBars(m_window);
    // Hiding the menu bar leaves the Standard bar as the only visible bar.
    m_bars->ActiveMenuBar()->SetVisible(false);
    CommandBar *bar = m_bars->Add(QStringLiteral("Standard"), xtpBarTop);
    CommandBarControl *address = bar->Add(xtpControlComboBox, 701, QStringLiteral("&Links"));
    address->SetDropDownListStyle(true);
    address->SetWidth(300);
    address->AddItem(QStringLiteral("http://a.example/"));
    address->AddItem(QStringLiteral("http://b.example/"));
    // The combo box starts empty with two entries, so the arrow-key rows begin with no entry
    // chosen.
    address->SetText(QString());
    bar->Add(xtpControlEdit, 801, QStringLiteral("&Search"))->SetWidth(150);
    // Clear of the tray host's panel in the top left corner.
    m_window->setGeometry(300, 300, 600, 300);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // Keys from xdotool go to the focused window, so the test waits up to 30 s until Qt sees the
    // window as active.
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), windowId()});
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isActiveWindow(), 30000);
}

void tst_CommandBarInput::cleanup()
{
    delete m_window;
    m_window = nullptr;
}

void tst_CommandBarInput::clickAt(QWidget *widget, QPoint point)
{
    // The point is mapped into window coordinates because this mousemove is relative to the
    // window.
    const QPoint inWindow = widget->mapTo(m_window, point);
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), windowId(), QString::number(inWindow.x()),
             QString::number(inWindow.y()), QStringLiteral("click"), QStringLiteral("1")});
}

void tst_CommandBarInput::userInput_data()
{
    QTest::addColumn<QString>("box"); // clicked first: "combo" or "edit"
    // "type:text", "key:keysym ...", "list:n" (a click on entry n), "seen:list" (once the list shows)
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<int>("expectedId"); // 0: no execute event
    QTest::addColumn<QString>("text"); // the box's text afterwards

    // Typed text followed by Return raises one execute event for 701.
    QTest::newRow("Enter in the combo box")
        << "combo" << QStringList {"type:http://typed.example/", "key:Return"} << 701 << "http://typed.example/";
    QTest::newRow("Enter in the combo box on a listed text")
        << "combo" << QStringList {"type:http://b.example/", "key:Return"} << 701 << "http://b.example/";
    QTest::newRow("entry clicked in the open list")
        << "combo" << QStringList {"key:alt+Down", "list:1"} << 701 << "http://b.example/";
    QTest::newRow("entry chosen with the keys in the open list")
        << "combo" << QStringList {"key:alt+Down", "seen:list", "key:Down", "key:Return"} << 701 << "http://b.example/";
    // Keys typed before the list has opened reach both the list and the box: one choice still.
    QTest::newRow("entry chosen with keys typed ahead of the list")
        << "combo" << QStringList {"key:alt+Down", "key:Down", "key:Return"} << 701 << "http://b.example/";
    QTest::newRow("Enter in the edit box")
        << "edit" << QStringList {"type:two words", "key:Return"} << 801 << "two words";
    // Tab leaves the box without raising an event, even on a listed text.
    QTest::newRow("a listed text typed, then Tab")
        << "combo" << QStringList {"type:http://b.example/", "key:Tab"} << 0 << "http://b.example/";
    // No entry is the chosen one until the keys step onto the first.
    QTest::newRow("arrow key in the closed list") << "combo" << QStringList {"key:Down"} << 0 << "http://a.example/";
    QTest::newRow("arrow key twice in the closed list")
        << "combo" << QStringList {"key:Down", "key:Down"} << 0 << "http://b.example/";
    // Escape closes the list and leaves the text empty with no event.
    QTest::newRow("list opened and closed") << "combo" << QStringList {"key:alt+Down", "key:Escape"} << 0 << "";
}

void tst_CommandBarInput::userInput()
{
    QFETCH(QString, box);
    QFETCH(QStringList, keys);
    QFETCH(int, expectedId);
    QFETCH(QString, text);
    // The controls are found by the object name "control" plus their id.
    auto *combo = m_window->findChild<QComboBox *>(QStringLiteral("control701"));
    auto *edit = m_window->findChild<QLineEdit *>(QStringLiteral("control801"));
    QVERIFY(combo && edit);
    // The spy's first argument is the control that executed.
    QSignalSpy executed(m_bars, &CommandBars::Execute);
    QWidget *target = box == QLatin1String("edit") ? static_cast<QWidget *>(edit) : combo;
    // The click lands 20 pixels from the left edge at half the box's height.
    clickAt(target, QPoint(20, target->height() / 2));
    QTRY_VERIFY_WITH_TIMEOUT(target->hasFocus(), 30000);
    for (const QString &step : keys) {
        if (step.startsWith(QLatin1String("type:"))) {
            // step.mid(5) drops "type:", and keys are typed 20 ms apart.
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), step.mid(5)});
        } else if (step.startsWith(QLatin1String("key:"))) {
            // Space-separated keysyms become separate arguments and are sent in order.
            xdotool(QStringList {QStringLiteral("key")} + step.mid(4).split(QLatin1Char(' ')));
        } else if (step == QLatin1String("seen:list")) {
            QTRY_VERIFY_WITH_TIMEOUT(combo->view()->isVisible(), 30000);
        } else if (step.startsWith(QLatin1String("list:"))) {
            QAbstractItemView *list = combo->view();
            QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 30000);
            // Entry n's rectangle centre is mapped to global coordinates, because this mousemove
            // has no --window.
            const QRect entry = list->visualRect(list->model()->index(step.mid(5).toInt(), 0));
            const QPoint at = list->viewport()->mapToGlobal(entry.center());
            xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                     QStringLiteral("click"), QStringLiteral("1")});
        }
    }
    // Every key has had its effect once the box shows the text; nothing more comes after.
    CommandBarControl *control = m_bars->FindControl(xtpControlAny, box == QLatin1String("edit") ? 801 : 701);
    QTRY_COMPARE_WITH_TIMEOUT(control->Text(), text, 30000);
    if (expectedId)
        QTRY_COMPARE_WITH_TIMEOUT(executed.count(), 1, 30000);
    // The 500 ms wait lets a late second event arrive before the count is checked.
    QTest::qWait(500);
    QCOMPARE(executed.count(), expectedId ? 1 : 0);
    if (expectedId)
        QCOMPARE(executed.first().first().value<CommandBarControl *>()->Id(), expectedId);
    QCOMPARE(control->Text(), text);
}

QTEST_MAIN(tst_CommandBarInput)
#include "tst_commandbar_input.moc"
