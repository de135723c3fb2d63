// The real tvb's frame under a window manager, used as a player uses it: typing into the address
// and search boxes with the real keyboard, switching tabs with the pointer, and the layout it was
// left in last time. tvb runs from a copy in the test's folder against a site in this process.
#include "tests/support/DesktopInput.h"
#include "tests/support/ProcessDesktop.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/ScreenColour.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/StandaloneBrowser.h"
#include "tests/support/WindowManager.h"

#include "common/platform/store/Settings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

namespace {

const QString FrameTitle = StandaloneBrowser::FrameTitle;
const QString BrowserApplication = QStringLiteral("Tarvel Browser");
const QString Section = QStringLiteral("Settings");
constexpr int LoadMs = 60000;
// How long a state that must not change is watched.
constexpr int SteadyMs = 1500;
// Longer than a pause that the address suggestions act on (300 ms after the box's next update).
constexpr int PauseMs = 800;

// Where the player clicks, in the frame's client area: the toolbar "Standard" along its top, the
// tab strip under it.
const QPoint AddressBox(260, 11);
const QPoint SearchBox(560, 11);
const QPoint FirstTab(40, 36);
constexpr QRgb HomeColour = qRgb(0x30, 0x90, 0x60);

using desktop::run;

QString stored(const QString &key)
{
    return platform::ReadSetting(BrowserApplication, Section, key, QStringLiteral("<none>"));
}

void store(const QString &key, int value)
{
    platform::WriteSetting(BrowserApplication, Section, key, QString::number(value));
}

void xdotool(const QStringList &arguments)
{
    run(QStringLiteral("xdotool"), arguments);
}

void clickAt(const QString &window, QPoint point)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(point.x()),
             QString::number(point.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// Plays the steps as a player at the keyboard: "type:text", "key:keysym ...", "pause".
void play(const QStringList &steps, const QString &site)
{
    for (const QString &step : steps) {
        if (step == QLatin1String("pause")) {
            QTest::qWait(PauseMs);
        } else if (step.startsWith(QLatin1String("type:"))) {
            QString text = step.mid(5);
            text.replace(QStringLiteral("{site}"), site);
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        } else if (step.startsWith(QLatin1String("key:"))) {
            xdotool(QStringList {QStringLiteral("key")} + step.mid(4).split(QLatin1Char(' ')));
        }
    }
}

} // namespace

class tst_FrameProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void typedIntoABox_opensWhatWasTyped_data();
    void typedIntoABox_opensWhatWasTyped();
    void searchBox_clickedInto_typedTextReplacesItsText_data();
    void searchBox_clickedInto_typedTextReplacesItsText();
    void backgroundTabNavigates_typedAddressStays();
    void trayClick_opensTheClosedFrame();
    void trayClick_minimisedFrame_comesBackAsItWas_data();
    void trayClick_minimisedFrame_comesBackAsItWas();
    void storedLayout_opensAsStored_inOneWindow_data();
    void storedLayout_opensAsStored_inOneWindow();
    void atScale2_opensWhollyOnTheScreen_data();
    void atScale2_opensWhollyOnTheScreen();

private:
    // Starts tvb standalone and returns its frame's window once the home page was asked for.
    QString startBrowser();
    // Focuses the frame, clicks into the box and selects what it holds.
    void clickIntoBox(QPoint box);

    ProcessDesktop<> m_desktop;
    StandaloneBrowser m_browser;
    QString m_frame;
};

void tst_FrameProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool", "xprop");
    VERIFY_STARTED(m_desktop.start(QStringLiteral("127.0.0.1"), {{"Search", "/search?q="}}));
    // The home page tells the site once it is shown: by then the address box holds its address.
    m_desktop.site.setPage("/", "<!DOCTYPE html><html><head><title>Home</title></head><body style='background:#309060'>"
                                "<h1>Home</h1><script>addEventListener('pageshow', function () {"
                                " fetch('/shown', {cache: 'no-store'}); });</script></body></html>");
    QVERIFY(m_browser.install(QDir::currentPath()));
}

void tst_FrameProcess::init()
{
    RemoveAllSettings();
    QFile::remove(m_browser.boxes());
}

void tst_FrameProcess::cleanup()
{
    m_browser.kill();
    m_frame.clear();
    QVERIFY(readBoxes(m_browser.boxes()).isEmpty());
}

void tst_FrameProcess::cleanupTestCase()
{
    m_desktop.windowManager.stop();
}

QString tst_FrameProcess::startBrowser()
{
    const qsizetype shown = m_desktop.site.targets().count("/shown");
    const QString frame = m_browser.start(LoadMs);
    if (frame.isEmpty() || !QTest::qWaitFor([&] { return m_desktop.site.targets().count("/shown") > shown; }, LoadMs))
        return {};
    m_frame = frame;
    return m_frame;
}

void tst_FrameProcess::clickIntoBox(QPoint box)
{
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_frame});
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_frame});
    clickAt(m_frame, box);
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a")});
}

void tst_FrameProcess::typedIntoABox_opensWhatWasTyped_data()
{
    QTest::addColumn<QPoint>("box");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArray>("target");

    QTest::newRow("address box, Enter") << AddressBox << QStringList {"type:{site}/typed/address", "key:Return"}
                                        << QByteArray("/typed/address");
    // Each pause lets the address suggestions run: the caret and the selection stay where they were.
    QTest::newRow("address box, caret and selection kept through pauses")
        << AddressBox
        << QStringList {"type:{site}/caret-end",
                        "pause",
                        "key:Left Left Left",
                        "pause",
                        "type:at-",
                        "pause",
                        "key:shift+Right shift+Right shift+Right",
                        "pause",
                        "type:ok",
                        "pause",
                        "key:Return"}
        << QByteArray("/caret-at-ok");
    QTest::newRow("search box, an ampersand")
        << SearchBox << QStringList {"type:fish & chips", "key:Return"} << QByteArray("/search?q=fish%20%26%20chips");
    QTest::newRow("search box, a hash and a plus") << SearchBox << QStringList {"type:C# + C++ guide", "key:Return"}
                                                   << QByteArray("/search?q=C%23%20%2B%20C%2B%2B%20guide");
}

void tst_FrameProcess::typedIntoABox_opensWhatWasTyped()
{
    QFETCH(QPoint, box);
    QFETCH(QStringList, steps);
    QFETCH(QByteArray, target);
    const qsizetype before = m_desktop.site.targets().size();
    QVERIFY(!startBrowser().isEmpty());
    clickIntoBox(box);
    play(steps, m_desktop.site.address());
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.requested(target), LoadMs);
    // Nothing else was opened on the way (no tab per key, none when a pause ended).
    QTest::qWait(SteadyMs);
    const QList<QByteArray> asked = m_desktop.site.targets().mid(before);
    QVERIFY2(asked == (QList<QByteArray> {"/", "/shown", target}), asked.join(' ').constData());
}

void tst_FrameProcess::searchBox_clickedInto_typedTextReplacesItsText_data()
{
    QTest::addColumn<QString>("from");
    QTest::newRow("from the page") << QStringLiteral("page");
    QTest::newRow("from the address box") << QStringLiteral("address");
}

// One click into the search box, which shows "Google", and the words typed are what is searched.
void tst_FrameProcess::searchBox_clickedInto_typedTextReplacesItsText()
{
    QFETCH(QString, from);
    const qsizetype before = m_desktop.site.targets().size();
    QVERIFY(!startBrowser().isEmpty());
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), m_frame});
    const QRect client = WindowManager::clientGeometry(m_frame);
    clickAt(m_frame, from == QLatin1String("page") ? client.center() - client.topLeft() : AddressBox);
    clickAt(m_frame, SearchBox);
    play({"type:iron sword", "key:Return"}, m_desktop.site.address());
    const auto searches = [this, before] {
        QList<QByteArray> found;
        for (const QByteArray &target : m_desktop.site.targets().mid(before)) {
            if (target.startsWith("/search?"))
                found.append(target);
        }
        return found;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!searches().isEmpty(), LoadMs);
    QCOMPARE(searches(), QList<QByteArray> {"/search?q=iron%20sword"});
}

void tst_FrameProcess::backgroundTabNavigates_typedAddressStays()
{
    // A page that goes on to another address when the test lets it.
    m_desktop.site.setPage("/later", "<!DOCTYPE html><html><head><title>Later</title><script>"
                                     "fetch('/hold/go').then(function () { location.href = '/moved'; });"
                                     "</script></head><body>Later</body></html>");
    m_desktop.site.hold("/hold/go");
    QVERIFY(!startBrowser().isEmpty());
    clickIntoBox(AddressBox);
    play({"type:{site}/later", "key:Return"}, m_desktop.site.address());
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.requested("/hold/go"), LoadMs);
    const QRect client = WindowManager::clientGeometry(m_frame);
    const QPoint pageMiddle(client.width() / 2, client.height() / 2);
    QVERIFY(
        QTest::qWaitFor([&] { return screen::colourAt(m_frame, pageMiddle) != (HomeColour | 0xff000000u); }, LoadMs));

    // Back to the first tab; the second goes on loading behind it while the player types.
    clickAt(m_frame, FirstTab);
    QVERIFY(screen::waitForColour(m_frame, pageMiddle, HomeColour, LoadMs));
    clickIntoBox(AddressBox);
    play({"type:{site}/typed-while-"}, m_desktop.site.address());
    m_desktop.site.release("/hold/go");
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.requested("/moved"), LoadMs);
    QTest::qWait(PauseMs);
    play({"type:background", "key:Return"}, m_desktop.site.address());
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.requested("/typed-while-background"), LoadMs);
}

// One left click on the tray icon does what "Open" does: after the frame was closed (the program
// stays in the tray), a frame comes back with the home page.
void tst_FrameProcess::trayClick_opensTheClosedFrame()
{
    QVERIFY(!startBrowser().isEmpty());
    const qint64 pid = m_browser.pid();
    const auto frames = [pid] { return WindowManager::windowsTitled(pid, FrameTitle); };
    run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), m_frame});
    QVERIFY(desktop::waitSteadily([&] { return frames().isEmpty(); }, LoadMs));
    QCOMPARE(m_browser.process().state(), QProcess::Running);

    const QString icon = desktop::trayIcon(QStringLiteral("tvb"));
    QVERIFY(!icon.isEmpty());
    const qsizetype shown = m_desktop.site.targets().count("/shown");
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("4"), QStringLiteral("4"),
             QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY(desktop::waitSteadily([&] { return frames().size() == 1; }, LoadMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_desktop.site.targets().count("/shown") > shown, LoadMs);
}

void tst_FrameProcess::trayClick_minimisedFrame_comesBackAsItWas_data()
{
    QTest::addColumn<int>("state"); // the stored state the frame opens in: 0 normal, 2 maximised

    QTest::newRow("normal") << 0;
    QTest::newRow("maximised") << 2;
}

// The tray icon's click ("Open") shows a minimised frame as the player left it, not always
// maximised.
void tst_FrameProcess::trayClick_minimisedFrame_comesBackAsItWas()
{
    QFETCH(int, state);
    const QRect place(220, 160, 700, 500);
    store(QStringLiteral("WindowState"), state);
    store(QStringLiteral("Left"), place.x() * 15);
    store(QStringLiteral("Top"), place.y() * 15);
    store(QStringLiteral("Width"), place.width() * 15);
    store(QStringLiteral("Height"), place.height() * 15);
    QVERIFY(!startBrowser().isEmpty());
    const auto shownAsStored = [&] {
        const QString states = WindowManager::states(m_frame);
        const bool maximised = states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"));
        return !states.contains(QLatin1String("_NET_WM_STATE_HIDDEN")) && maximised == (state == 2)
               && (state == 2 || WindowManager::outerGeometry(m_frame) == place);
    };
    QVERIFY(desktop::waitSteadily(shownAsStored, LoadMs));

    xdotool({QStringLiteral("windowminimize"), QStringLiteral("--sync"), m_frame});
    QVERIFY(desktop::waitSteadily(
        [&] { return WindowManager::states(m_frame).contains(QLatin1String("_NET_WM_STATE_HIDDEN")); }, LoadMs));

    const QString icon = desktop::trayIcon(QStringLiteral("tvb"));
    QVERIFY(!icon.isEmpty());
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), icon, QStringLiteral("4"), QStringLiteral("4"),
             QStringLiteral("click"), QStringLiteral("1")});
    QVERIFY2(desktop::waitSteadily(shownAsStored, LoadMs), qPrintable(WindowManager::states(m_frame)));
    QCOMPARE(WindowManager::windowsTitled(m_browser.pid(), FrameTitle), QStringList {m_frame});
}

void tst_FrameProcess::storedLayout_opensAsStored_inOneWindow_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QRect>("storedPixels"); // stored in twips, 15 to a pixel
    QTest::addColumn<QRect>("expected"); // the outer place on the screen; empty: the work area

    const QRect place(200, 150, 700, 500);
    QTest::newRow("maximised") << 2 << place << QRect();
    QTest::newRow("normal") << 0 << place << place;
    QTest::newRow("minimised: opens normal") << 1 << QRect(150, 100, 640, 480) << QRect(150, 100, 640, 480);
    QTest::newRow("off the screen: brought back onto it")
        << 0 << QRect(-4000, -2000, 700, 500) << QRect(0, 0, 700, 500);
    QTest::newRow("below the screen: wholly brought onto it")
        << 0 << QRect(300, 5000, 700, 500) << QRect(300, 580, 700, 500);
    QTest::newRow("half below the screen: wholly brought onto it")
        << 0 << QRect(300, 830, 700, 500) << QRect(300, 580, 700, 500);
    QTest::newRow("larger than the screen: as large as it") << 0 << QRect(0, 0, 30000, 30000) << QRect();
}

void tst_FrameProcess::storedLayout_opensAsStored_inOneWindow()
{
    QFETCH(int, state);
    QFETCH(QRect, storedPixels);
    QFETCH(QRect, expected);
    const QRect area = WindowManager::workArea();
    QVERIFY(!area.isEmpty());
    if (expected.isEmpty())
        expected = area;
    store(QStringLiteral("WindowState"), state);
    store(QStringLiteral("Left"), storedPixels.x() * 15);
    store(QStringLiteral("Top"), storedPixels.y() * 15);
    store(QStringLiteral("Width"), storedPixels.width() * 15);
    store(QStringLiteral("Height"), storedPixels.height() * 15);

    // Every window the frame ever had on the screen, from the start until it shows as stored (the
    // window manager frames it when it can; only then does the frame know its outer size) and for a
    // while after.
    QVERIFY(m_browser.launch());
    const qint64 pid = m_browser.pid();
    QSet<QString> frames;
    const auto look = [&] {
        for (const QString &window : WindowManager::windowsTitled(pid, FrameTitle))
            frames.insert(window);
    };
    const auto placed = [&] {
        if (frames.size() != 1)
            return false;
        const QString window = *frames.begin();
        const bool maximised = WindowManager::states(window).contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"));
        return maximised == (state == 2) && WindowManager::outerGeometry(window) == expected;
    };
    QVERIFY(QTest::qWaitFor(
        [&] {
            look();
            return m_desktop.site.requested("/") && placed();
        },
        LoadMs));
    QElapsedTimer steady;
    steady.start();
    while (steady.elapsed() < SteadyMs) {
        look();
        QTest::qWait(20);
    }
    QCOMPARE(frames.size(), 1);
    const QString frame = *frames.begin();

    const QString states = WindowManager::states(frame);
    QVERIFY2(!states.contains(QLatin1String("_NET_WM_STATE_HIDDEN")), qPrintable(states));
    QCOMPARE(states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"))
                 && states.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_HORZ")),
             state == 2);
    QCOMPARE(WindowManager::outerGeometry(frame), expected);

    // What the start stored is what the player sees: the state as it was, a normal place as shown.
    QCOMPARE(stored(QStringLiteral("WindowState")), QString::number(state == 1 ? 0 : state));
    const QRect storedPlace = state == 2 ? storedPixels : expected;
    QCOMPARE(stored(QStringLiteral("Left")), QString::number(storedPlace.x() * 15));
    QCOMPARE(stored(QStringLiteral("Top")), QString::number(storedPlace.y() * 15));
    QCOMPARE(stored(QStringLiteral("Width")), QString::number(storedPlace.width() * 15));
    QCOMPARE(stored(QStringLiteral("Height")), QString::number(storedPlace.height() * 15));
}

void tst_FrameProcess::atScale2_opensWhollyOnTheScreen_data()
{
    QTest::addColumn<QRect>("storedPixels"); // at scale 2, in the desktop's pixels; empty: none stored
    QTest::addColumn<QRect>("expected"); // on the screen, in its own pixels; empty: the work area

    // The screen of 1920 x 1080 is one of 960 x 540 at scale 2.
    QTest::newRow("half below the screen") << QRect(100, 400, 700, 300) << QRect(200, 480, 1400, 600);
    QTest::newRow("larger than the screen") << QRect(0, 0, 1800, 1000) << QRect();
    // 836 x 658, centred, is taller than the screen.
    QTest::newRow("nothing stored: the design size") << QRect() << QRect(122, 0, 1672, 1080);
}

void tst_FrameProcess::atScale2_opensWhollyOnTheScreen()
{
    QFETCH(QRect, storedPixels);
    QFETCH(QRect, expected);
    const QRect area = WindowManager::workArea();
    QVERIFY(!area.isEmpty());
    if (expected.isEmpty())
        expected = area;
    if (!storedPixels.isEmpty()) {
        store(QStringLiteral("WindowState"), 0);
        store(QStringLiteral("Left"), storedPixels.x() * 15);
        store(QStringLiteral("Top"), storedPixels.y() * 15);
        store(QStringLiteral("Width"), storedPixels.width() * 15);
        store(QStringLiteral("Height"), storedPixels.height() * 15);
    }
    m_browser.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    const auto scale1 = qScopeGuard(
        [this] { m_browser.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1")); });
    QVERIFY(!startBrowser().isEmpty());

    // Where the window manager shows it, once it stays there: wholly in the work area, and where
    // it was stored as far as the screen allows (the frame's pixels at scale 2 may round by one).
    QRect place;
    QVERIFY(desktop::waitSteadily(
        [&] {
            const QRect now = WindowManager::outerGeometry(m_frame);
            const bool same = !now.isEmpty() && now == place;
            place = now;
            return same;
        },
        LoadMs));
    QVERIFY2(
        area.contains(place),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())));
    for (const auto &[shown, wanted] :
         {std::pair(place.left(), expected.left()), std::pair(place.top(), expected.top()),
          std::pair(place.right(), expected.right()), std::pair(place.bottom(), expected.bottom())})
        QVERIFY2(
            qAbs(shown - wanted) <= 2,
            qPrintable(
                QStringLiteral("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())));
}

QTEST_MAIN(tst_FrameProcess)
#include "tst_frame_process.moc"
