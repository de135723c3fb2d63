// Where the real launcher's windows open under a window manager, with the desktop at scale 1 and
// at scale 2 (QT_SCALE_FACTOR): the login window wholly on the screen; Options (the login window's
// button) and the player (the tray menu's "Play List") centred over the login window and wholly in
// the screen's free area, also when the player has pushed the login window half off the screen.
// And the login window's icon: the program's flame, as Options has it, while no custom icon is set.
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/WindowManager.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

constexpr int WaitMs = 30000;
// The login window's "Options" button, in its client area at scale 1.
const QPoint OptionsButton(500, 460);
const QString LoginTitle = QStringLiteral("Emberhold");

void xdotool(const QStringList &arguments)
{
    desktop::run(QStringLiteral("xdotool"), arguments);
}

// The icon the window manager shows for the window (_NET_WM_ICON as xprop prints it).
QString windowIcon(const QString &window)
{
    return desktop::run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")});
}

QString text(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

class tst_PlacementProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void optionsAndPlayer_overTheLoginWindow_onTheScreen_data();
    void optionsAndPlayer_overTheLoginWindow_onTheScreen();
    void loginWindow_showsTheProgramsFlame();

private:
    // The launcher at that scale; its login window once the window manager shows it, else empty.
    QString startLauncher(int scale);
    // The launcher's one window of that title, once it shows steadily; else empty.
    QString waitForWindow(const QString &title);
    // The window's outer place once it stays the same between two looks, wholly in the free area.
    QRect settledPlace(const QString &window);

    WindowManager m_windowManager;
    QProcess m_launcher;
};

void tst_PlacementProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool", "xprop", "xwininfo");
    // The sites are closed local ports (tests/isolated-run): the news panel fails at once.
    QVERIFY2(m_windowManager.start(), "openbox and wmctrl are needed");
}

void tst_PlacementProcess::init()
{
    RemoveAllSettings();
}

void tst_PlacementProcess::cleanup()
{
    if (m_launcher.state() != QProcess::NotRunning) {
        m_launcher.kill();
        m_launcher.waitForFinished(10000);
    }
}

void tst_PlacementProcess::cleanupTestCase()
{
    m_windowManager.stop();
}

QString tst_PlacementProcess::startLauncher(int scale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), QDir::current().filePath(QStringLiteral("boxes.jsonl")));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    m_launcher.setProcessEnvironment(env);
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher.setStandardOutputFile(QProcess::nullDevice());
    m_launcher.start(QStringLiteral(TARVEL_BIN_DIR "/qellauncher"), {});
    if (!m_launcher.waitForStarted())
        return {};
    return waitForWindow(LoginTitle);
}

QString tst_PlacementProcess::waitForWindow(const QString &title)
{
    QString found;
    desktop::waitSteadily(
        [&] {
            const QStringList windows = WindowManager::windowsTitled(m_launcher.processId(), title);
            found = windows.size() == 1 ? windows.first() : QString();
            return !found.isEmpty();
        },
        WaitMs);
    return found;
}

QRect tst_PlacementProcess::settledPlace(const QString &window)
{
    QRect place;
    desktop::waitSteadily(
        [&] {
            const QRect now = WindowManager::outerGeometry(window);
            const bool same = !now.isEmpty() && now == place;
            place = now;
            return same;
        },
        WaitMs);
    return place;
}

void tst_PlacementProcess::optionsAndPlayer_overTheLoginWindow_onTheScreen_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("loginHalfOff");

    QTest::newRow("scale 1") << 1 << false;
    QTest::newRow("scale 2") << 2 << false;
    QTest::newRow("scale 1, the login window half off the screen") << 1 << true;
    QTest::newRow("scale 2, the login window half off the screen") << 2 << true;
}

void tst_PlacementProcess::optionsAndPlayer_overTheLoginWindow_onTheScreen()
{
    QFETCH(int, scale);
    QFETCH(bool, loginHalfOff);
    const QRect area = WindowManager::workArea();
    QVERIFY(!area.isEmpty());
    const QString login = startLauncher(scale);
    QVERIFY(!login.isEmpty());
    QRect loginPlace = settledPlace(login);
    QVERIFY2(area.contains(loginPlace), qPrintable(text(loginPlace) + QStringLiteral(" in ") + text(area)));

    // Options from the login window's button.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), login});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), login, QString::number(OptionsButton.x() * scale),
             QString::number(OptionsButton.y() * scale), QStringLiteral("click"), QStringLiteral("1")});
    const QString options = waitForWindow(QStringLiteral("Options"));
    QVERIFY(!options.isEmpty());
    const QRect optionsPlace = settledPlace(options);
    QVERIFY2(area.contains(optionsPlace), qPrintable(text(optionsPlace) + QStringLiteral(" in ") + text(area)));
    // Centred on it: the middles at most a pixel of each scale apart.
    QVERIFY2((optionsPlace.center() - loginPlace.center()).manhattanLength() <= 2 * scale,
             qPrintable(text(optionsPlace) + QStringLiteral(" over ") + text(loginPlace)));
    desktop::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), options});
    QVERIFY(desktop::waitSteadily(
        [&] { return WindowManager::windowsTitled(m_launcher.processId(), QStringLiteral("Options")).isEmpty(); },
        WaitMs));

    if (loginHalfOff) {
        // Down and to the right (the tray is at the top left), its middle at the screen's corner: a
        // window centred on it would be three quarters off the screen.
        xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), login,
                 QString::number(area.right() + 1 - loginPlace.width() / 2),
                 QString::number(area.bottom() + 1 - loginPlace.height() / 2)});
        QVERIFY(QTest::qWaitFor([&] { return !area.contains(WindowManager::outerGeometry(login)); }, WaitMs));
        loginPlace = settledPlace(login);
    }

    // The player from the tray menu: Links, Utilities, into it, Take Screenshot, Play List.
    const QString icon = desktop::trayIcon(QStringLiteral("qellauncher"));
    QVERIFY(!icon.isEmpty());
    QVERIFY(desktop::openTrayMenu(QStringLiteral("qellauncher"), icon));
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("150"), QStringLiteral("Down"),
             QStringLiteral("Down"), QStringLiteral("Right"), QStringLiteral("Down"), QStringLiteral("Return")});
    const QString player = waitForWindow(QStringLiteral("Qel Player"));
    QVERIFY(!player.isEmpty());
    const QRect playerPlace = settledPlace(player);
    QVERIFY2(area.contains(playerPlace), qPrintable(text(playerPlace) + QStringLiteral(" in ") + text(area)));
    if (loginHalfOff) {
        // As near to it as the screen allows: in the corner (to a pixel of the scale each way: the
        // window manager's frame is in whole pixels of the screen, not of the scale).
        QVERIFY2((playerPlace.bottomRight() - area.bottomRight()).manhattanLength() <= 2 * scale,
                 qPrintable(text(playerPlace) + QStringLiteral(" in ") + text(area)));
    } else {
        QVERIFY2((playerPlace.center() - loginPlace.center()).manhattanLength() <= 2 * scale,
                 qPrintable(text(playerPlace) + QStringLiteral(" over ") + text(loginPlace)));
    }
}

void tst_PlacementProcess::loginWindow_showsTheProgramsFlame()
{
    const QString login = startLauncher(1);
    QVERIFY(!login.isEmpty());
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), login});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), login, QString::number(OptionsButton.x()),
             QString::number(OptionsButton.y()), QStringLiteral("click"), QStringLiteral("1")});
    const QString options = waitForWindow(QStringLiteral("Options"));
    QVERIFY(!options.isEmpty());
    // Options takes the flame from the hub that owns it; the login window has no owner.
    const QString flame = windowIcon(options);
    QVERIFY2(flame.startsWith(QLatin1String("_NET_WM_ICON(CARDINAL)")), qPrintable(flame.left(200)));
    QCOMPARE(windowIcon(login), flame);
}

QTEST_MAIN(tst_PlacementProcess)
#include "tst_placement_process.moc"
