// Both programs as a screen reader meets them, through the desktop's accessibility bus (AT-SPI):
// every text box, check box and button of each window the player opens has a name, and Escape
// closes Options and the player as their close boxes do. The windows are opened with the real
// pointer and keyboard on the test display.
#include "tests/support/AccessibilityBus.h"
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"
#include "tests/support/StandaloneBrowser.h"
#include "tests/support/WindowManager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

constexpr int LoadMs = 60000;
// The launcher window's "Options" button, in its client area.
const QPoint OptionsButton(500, 460);

QString describe(const AccessibilityBus::Window &window)
{
    return QStringLiteral("%1: %2 controls, unnamed: %3")
        .arg(window.name)
        .arg(window.controls)
        .arg(window.unnamed.isEmpty() ? QStringLiteral("none") : window.unnamed.join(QStringLiteral(", ")));
}

QString shownWindow(qint64 pid, const QString &title)
{
    return WindowManager::windowsTitled(pid, title).value(0);
}

} // namespace

class tst_AccessibilityProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void launcherWindows_everyControlNamed_escapeCloses_data();
    void launcherWindows_everyControlNamed_escapeCloses();
    void browserFrame_everyControlNamed();

private:
    // Waits until the bus shows the process's window of that title, and returns it.
    AccessibilityBus::Window published(qint64 pid, const QString &title);
    // Opens the launcher's window of that title as a player does; its X window, or empty.
    QString openLauncherWindow(const QString &title);

    WindowManager m_windowManager;
    AccessibilityBus m_bus;
    QProcess m_launcher;
    StandaloneBrowser m_browser;
};

void tst_AccessibilityProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool");
    QVERIFY2(m_windowManager.start(), "openbox and wmctrl are needed");
    const QString problem = m_bus.start();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_AccessibilityProcess::cleanup()
{
    if (m_launcher.state() != QProcess::NotRunning) {
        m_launcher.kill();
        m_launcher.waitForFinished(10000);
    }
    m_browser.kill();
}

AccessibilityBus::Window tst_AccessibilityProcess::published(qint64 pid, const QString &title)
{
    AccessibilityBus::Window window;
    // Two looks alike: a window is published control by control as it is shown.
    QString before;
    // The caller checks what came: a window that never settles is reported with what it showed last.
    (void)QTest::qWaitFor(
        [&] {
            window = m_bus.windowsOf(pid).value(title);
            const QString now = describe(window);
            const bool steady = window.controls > 0 && now == before;
            before = now;
            return steady;
        },
        LoadMs);
    qInfo("%s", qPrintable(describe(window)));
    return window;
}

QString tst_AccessibilityProcess::openLauncherWindow(const QString &title)
{
    const qint64 pid = m_launcher.processId();
    if (title == QLatin1String("Options")) {
        const QString launcher = shownWindow(pid, QStringLiteral("Emberhold"));
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), launcher});
        desktop::run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), launcher,
                                                 QString::number(OptionsButton.x()), QString::number(OptionsButton.y()),
                                                 QStringLiteral("click"), QStringLiteral("1")});
    } else if (title == QLatin1String("Qel Player")) {
        const QString icon = desktop::trayIcon(QStringLiteral("qellauncher"));
        if (icon.isEmpty() || !desktop::openTrayMenu(QStringLiteral("qellauncher"), icon))
            return {};
        // Links, Utilities, into it, Take Screenshot, Play List.
        desktop::run(QStringLiteral("xdotool"),
                     {QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"), QStringLiteral("Down"),
                      QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Down"),
                      QStringLiteral("Return")});
    }
    QString window;
    desktop::waitSteadily([&] { return !(window = shownWindow(pid, title)).isEmpty(); }, LoadMs);
    return window;
}

void tst_AccessibilityProcess::launcherWindows_everyControlNamed_escapeCloses_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("controls"); // at least this many text boxes, check boxes and buttons
    QTest::addColumn<bool>("escapeCloses");

    QTest::newRow("launcher window") << QStringLiteral("Emberhold") << 15 << false;
    QTest::newRow("Options") << QStringLiteral("Options") << 6 << true;
    QTest::newRow("player") << QStringLiteral("Qel Player") << 4 << true;
}

void tst_AccessibilityProcess::launcherWindows_everyControlNamed_escapeCloses()
{
    QFETCH(QString, title);
    QFETCH(int, controls);
    QFETCH(bool, escapeCloses);
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/tarvel/Tarvel Explorer Standard.ini"));
    QProcessEnvironment env = m_bus.environment();
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), QDir::current().filePath(QStringLiteral("boxes.jsonl")));
    m_launcher.setProcessEnvironment(env);
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher.setStandardOutputFile(QProcess::nullDevice());
    m_launcher.start(QStringLiteral(TARVEL_BIN_DIR "/qellauncher"), {});
    QVERIFY(m_launcher.waitForStarted());
    const qint64 pid = m_launcher.processId();
    QVERIFY(desktop::waitSteadily([&] { return !shownWindow(pid, QStringLiteral("Emberhold")).isEmpty(); }, LoadMs));

    const QString shown = title == QLatin1String("Emberhold") ? shownWindow(pid, title) : openLauncherWindow(title);
    QVERIFY2(!shown.isEmpty(), qPrintable(title + QStringLiteral(" was not shown")));
    const AccessibilityBus::Window window = published(pid, title);
    QVERIFY2(window.controls >= controls, qPrintable(describe(window)));
    QVERIFY2(window.unnamed.isEmpty(), qPrintable(describe(window)));

    if (!escapeCloses)
        return;
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), shown});
    desktop::run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Escape")});
    QVERIFY(desktop::waitSteadily([&] { return shownWindow(pid, title).isEmpty(); }, LoadMs));
    // Only that window went: the launcher goes on.
    QCOMPARE(m_launcher.state(), QProcess::Running);
    QVERIFY(!shownWindow(pid, QStringLiteral("Emberhold")).isEmpty());
}

void tst_AccessibilityProcess::browserFrame_everyControlNamed()
{
    QVERIFY(m_browser.install(QDir::currentPath()));
    const QProcessEnvironment env = m_bus.environment();
    for (const QString &name :
         {QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")})
        m_browser.setEnvironment(name, env.value(name));
    QVERIFY(!m_browser.start(LoadMs).isEmpty());
    const AccessibilityBus::Window frame = published(m_browser.pid(), StandaloneBrowser::FrameTitle);
    // The toolbar's buttons, the address box and the search box at least.
    QVERIFY2(frame.controls >= 5, qPrintable(describe(frame)));
    QVERIFY2(frame.unnamed.isEmpty(), qPrintable(describe(frame)));
}

QTEST_MAIN(tst_AccessibilityProcess)
#include "tst_accessibility_process.moc"
