// The options window of the real launcher, used as a player uses it: opened with the launcher
// window's "Options" button, typed into and clicked with the real pointer and keyboard, its icon
// chosen in the real file dialog. The real game browser (tvb -wait) takes the caption and icon; the
// music is heard on a null sink's monitor.
#include "tests/common/media/MediaTestFiles.h"
#include "tests/common/media/NullSink.h"
#include "tests/common/media/SoundCheck.h"
#include "tests/launcher/music/TwoTonePlayList.h"
#include "tests/support/CacheEntryFiles.h"
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/SitesFile.h"
#include "tests/support/WindowManager.h"

#include "common/platform/store/Settings.h"
#include "common/webbrowser/WebProfile.h"
#include "common/webcache/CacheFolder.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

namespace {

// The settings application name, read and written by stored() and the tests; it is also the
// caption saved when the box is left empty, and the browser frame's title in the icon test.
const QString Application = QStringLiteral("Tarvel Explorer Standard");
// The one timeout for every wait in these tests, in milliseconds.
constexpr int WaitMs = 20000;
// The recording rate handed to the Recording and to dominantFrequency; toneOf also derives its
// minimum sample size from it (Rate / 8 = 5512 bytes).
constexpr int Rate = 44100;

// Places in the launcher window and in the options window (client pixels).
const QPoint OptionsButton(500, 460);
// Client pixels in the options window, passed as-is to xdotool's mousemove relative to that
// window.
const QPoint MusicBox(22, 22);
const QPoint IconButton(52, 52);
const QPoint CaptionBox(190, 81);
const QPoint OkButton(260, 148);
const QPoint PurgeButton(100, 157);

QString stored(const QString &key)
{
    return platform::ReadSetting(Application, QStringLiteral("Settings"), key, QStringLiteral("<none>"));
}

// Output is discarded; only the side effect on the desktop matters.
void xdotool(const QStringList &arguments)
{
    desktop::run(QStringLiteral("xdotool"), arguments);
}

void clickAt(const QString &window, QPoint at)
{
    // Activating with --sync first makes the click land in that window rather than in whatever had
    // focus.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window});
    // One xdotool call chains the move (relative to the window) and the click of button 1.
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()),
             QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// The icon the window manager shows for the window (_NET_WM_ICON as xprop prints it).
QString windowIcon(const QString &window)
{
    // The whole xprop output is returned, so icons are compared as text; two windows with the same
    // icon give equal strings.
    return desktop::run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")});
}

// The tone of the next `milliseconds`: 440, 880, 0 for silence, or the frequency found.
int toneOf(soundcheck::Recording &recording, int milliseconds)
{
    // The first take drops whatever was recorded before, so the measurement covers only the next
    // `milliseconds`.
    recording.take();
    soundcheck::run(milliseconds);
    const QByteArray sound = recording.take();
    // Too little sound (under 5512 bytes) or too quiet (RMS under 300) counts as silence, 0.
    if (sound.size() < Rate / 8 || soundcheck::rms(sound) < 300)
        return 0;
    // The frequency is searched between 300 and 1000 Hz.
    const int frequency = soundcheck::dominantFrequency(sound, Rate, 300, 1000, 4);
    // Snaps to the two tones within 20 Hz: 447 gives 440, 873 gives 880, and 600 is returned as
    // found.
    return qAbs(frequency - 440) <= 20 ? 440 : qAbs(frequency - 880) <= 20 ? 880 : frequency;
}

} // namespace

// Every test starts from no settings and no boxes file (init), starts its own processes, and
// leaves them to cleanup to kill.
class tst_OptionsProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void caption_data();
    void caption();
    void playMusic_closeBoxOnlyWritesIt_okStartsAndStops();
    void icon_programFileEverywhere_cancelClearsIt();
    void purgeButton_takesTheGameSiteButCookies();

private:
    // The game browser waiting for the launcher's commands.
    bool startBrowser();
    // The launcher, once its window is shown.
    bool startLauncher();
    // "Options" in the launcher window; the options window.
    QString openOptions();
    // The window ids of the process with that title; an empty list when none is shown yet.
    QStringList windowsOf(const QProcess &process, const QString &title) const
    {
        return WindowManager::windowsTitled(process.processId(), title);
    }
    QString trayPicture();

    // Started once for the whole case, since the options window's close box and wmctrl both need
    // it.
    WindowManager m_windowManager;
    NullSink m_sink;
    // Path of the boxes file the launcher writes through TARVEL_TEST_BOXES; cleanup reads it after
    // each test.
    QString m_boxes;
    QProcess m_browser;
    QProcess m_launcher;
    // Set by startLauncher; openOptions and the icon test use it.
    QString m_launcherWindow;
};

void tst_OptionsProcess::initTestCase()
{
    SKIP_WITHOUT_TOOLS("xdotool", "xprop");
    // The options window's close box is the window manager's.
    QVERIFY2(m_windowManager.start(), "openbox and wmctrl are needed");
    QString error;
    QVERIFY2(m_sink.start(&error), qPrintable(error));
    // The news page then cannot load, which makes the launcher show boxes that cleanup inspects.
    useUnreachableGameSite(QDir::currentPath());
    m_boxes = QDir::current().filePath(QStringLiteral("boxes.jsonl"));
}

void tst_OptionsProcess::init()
{
    // Removing the boxes file keeps one test's boxes from failing the next test's cleanup.
    RemoveAllSettings();
    QFile::remove(m_boxes);
}

void tst_OptionsProcess::cleanupTestCase()
{
    m_windowManager.stop();
}

void tst_OptionsProcess::cleanup()
{
    // Both processes are killed even when a test failed part-way, so the next test starts with
    // none.
    for (QProcess *process : {&m_launcher, &m_browser}) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(10000);
        }
    }
    // The launcher's own boxes: the news page that cannot load.
    for (const QJsonObject &box : readBoxes(m_boxes))
        QVERIFY2(box[QLatin1String("title")].toString() != QLatin1String("Error in cmdButton_Click()"),
                 qPrintable(box[QLatin1String("prompt")].toString()));
}

bool tst_OptionsProcess::startBrowser()
{
    // Errors stay visible in the test log; standard output is dropped.
    m_browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_browser.setStandardOutputFile(QProcess::nullDevice());
    m_browser.start(QStringLiteral(TARVEL_BIN_DIR "/tvb"), {QStringLiteral("-wait")});
    if (!m_browser.waitForStarted())
        return false;
    // Its status window is there once its endpoint is.
    const QString endpoint = qEnvironmentVariable("XDG_RUNTIME_DIR")
                             + QStringLiteral("/tarvel/windows/Tarvel Status Bar");
    return QTest::qWaitFor([&] { return QFile::exists(endpoint); }, WaitMs);
}

bool tst_OptionsProcess::startLauncher()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The launcher writes its message boxes to m_boxes instead of only showing them.
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), m_boxes);
    m_launcher.setProcessEnvironment(env);
    m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_launcher.setStandardOutputFile(QProcess::nullDevice());
    m_launcher.start(QStringLiteral(TARVEL_BIN_DIR "/qellauncher"), {});
    if (!m_launcher.waitForStarted())
        return false;
    // Exactly one "Emberhold" window is needed; zero or two fail the start.
    if (!desktop::waitSteadily([this] { return windowsOf(m_launcher, QStringLiteral("Emberhold")).size() == 1; },
                               WaitMs))
        return false;
    m_launcherWindow = windowsOf(m_launcher, QStringLiteral("Emberhold")).first();
    return true;
}

QString tst_OptionsProcess::openOptions()
{
    clickAt(m_launcherWindow, OptionsButton);
    QString options;
    desktop::waitSteadily(
        [&] {
            // value(0) gives an empty id while no Options window exists, so this returns empty on
            // timeout and callers check for that.
            options = windowsOf(m_launcher, QStringLiteral("Options")).value(0);
            return !options.isEmpty();
        },
        WaitMs);
    return options;
}

QString tst_OptionsProcess::trayPicture()
{
    // Empty when the launcher has no tray icon.
    const QString icon = desktop::trayIcon(QStringLiteral("qellauncher"));
    if (icon.isEmpty())
        return {};
    // The icon's pixels, Base64-encoded so that two looks at the tray compare as strings.
    const QImage picture = QGuiApplication::primaryScreen()->grabWindow(icon.toULongLong()).toImage();
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(picture.constBits()), picture.sizeInBytes()).toBase64());
}

void tst_OptionsProcess::caption_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("frameTitle");

    // An empty box stores the default caption; the second row types "My;Game;", stores it
    // unchanged, and expects the browser frame to be titled "MyGame".
    QTest::newRow("empty: the default") << QString() << Application << Application;
    QTest::newRow("semicolons: kept, but not in the browser")
        << QStringLiteral("My;Game;") << QStringLiteral("My;Game;") << QStringLiteral("MyGame");
}

void tst_OptionsProcess::caption()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(QString, frameTitle);
    // "Before" is written first, so a saved value equal to the typed one shows OK wrote it.
    platform::WriteSetting(Application, QStringLiteral("Settings"), QStringLiteral("Caption"),
                           QStringLiteral("Before"));
    QVERIFY(startBrowser());
    QVERIFY(startLauncher());
    const QString options = openOptions();
    QVERIFY(!options.isEmpty());

    clickAt(options, CaptionBox);
    // Select-all then BackSpace empties whatever the box held.
    xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    if (!typed.isEmpty())
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), typed});
    clickAt(options, OkButton);

    // The options window must have closed after OK before the setting is read.
    QVERIFY(desktop::waitSteadily([&] { return windowsOf(m_launcher, QStringLiteral("Options")).isEmpty(); }, WaitMs));
    QCOMPARE(stored(QStringLiteral("Caption")), saved);
    // The browser's frame comes with the caption, its ";" taken out.
    QVERIFY(desktop::waitSteadily([&] { return windowsOf(m_browser, frameTitle).size() == 1; }, WaitMs));
}

void tst_OptionsProcess::playMusic_closeBoxOnlyWritesIt_okStartsAndStops()
{
    QVERIFY(!setUpTwoTonePlayList(60).isEmpty());
    // Music starts off; 800 ms of silence confirms nothing plays at start.
    platform::WriteSetting(Application, QStringLiteral("Settings"), QStringLiteral("Music"), QStringLiteral("0"));
    soundcheck::Recording recording(m_sink.address(), QString::fromLatin1(NullSink::Monitor), Rate);
    QVERIFY(recording.started());
    QVERIFY(startLauncher());
    QCOMPARE(toneOf(recording, 800), 0);

    // Ticked, then the close box: the setting at once, no music.
    QString options = openOptions();
    QVERIFY(!options.isEmpty());
    clickAt(options, MusicBox);
    // The setting is written on the tick itself, before OK or the close box.
    QTRY_COMPARE_WITH_TIMEOUT(stored(QStringLiteral("Music")), QStringLiteral("1"), WaitMs);
    // Closing by id through the window manager is the same as the title bar's close box.
    desktop::run(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), options});
    QVERIFY(desktop::waitSteadily([&] { return windowsOf(m_launcher, QStringLiteral("Options")).isEmpty(); }, WaitMs));
    // Despite the stored "1", closing without OK plays nothing.
    QCOMPARE(toneOf(recording, 1500), 0);
    QCOMPARE(stored(QStringLiteral("Music")), QStringLiteral("1"));

    // A new start with the music off: ticked and "OK" plays; cleared and "OK" stops.
    m_launcher.kill();
    m_launcher.waitForFinished(10000);
    platform::WriteSetting(Application, QStringLiteral("Settings"), QStringLiteral("Music"), QStringLiteral("0"));
    QVERIFY(startLauncher());
    options = openOptions();
    QVERIFY(!options.isEmpty());
    clickAt(options, MusicBox);
    clickAt(options, OkButton);
    // Polls in 300 ms slices until the 440 Hz tone is heard.
    QVERIFY(soundcheck::runUntil([&] { return toneOf(recording, 300) == 440; }, WaitMs));

    options = openOptions();
    QVERIFY(!options.isEmpty());
    clickAt(options, MusicBox);
    // Clearing the tick writes "0" before OK.
    QTRY_COMPARE_WITH_TIMEOUT(stored(QStringLiteral("Music")), QStringLiteral("0"), WaitMs);
    clickAt(options, OkButton);
    QVERIFY(soundcheck::runUntil([&] { return toneOf(recording, 300) == 0; }, WaitMs));
    // A further second of silence shows the music stayed stopped rather than pausing briefly.
    QCOMPARE(toneOf(recording, 1000), 0);
}

void tst_OptionsProcess::icon_programFileEverywhere_cancelClearsIt()
{
    const QString program = QDir::current().filePath(QStringLiteral("icons.exe"));
    // QFile::copy does not overwrite, so a leftover copy from an earlier run is removed first.
    QFile::remove(program);
    QVERIFY(QFile::copy(QStringLiteral(TARVEL_GENERATED_FIXTURES_DIR "/icons/icons64.dll"), program));
    QVERIFY(startBrowser());
    QVERIFY(startLauncher());
    // Icons taken before any change, so the cancel step can check they come back.
    const QString launcherIconBefore = windowIcon(m_launcherWindow);
    const QString trayBefore = trayPicture();
    QVERIFY(!trayBefore.isEmpty());

    // "Icon", the path typed into the dialog's name box, Enter.
    const QString options = openOptions();
    QVERIFY(!options.isEmpty());
    clickAt(options, IconButton);
    QString dialog;
    QVERIFY(desktop::waitSteadily(
        [&] {
            // The file dialog opened by the Icon button is titled "Browser Icon".
            dialog = windowsOf(m_launcher, QStringLiteral("Browser Icon")).value(0);
            return !dialog.isEmpty();
        },
        WaitMs));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), dialog});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), program});
    xdotool({QStringLiteral("key"), QStringLiteral("Return")});
    // The stored icon is the full typed path.
    QTRY_COMPARE_WITH_TIMEOUT(stored(QStringLiteral("Icon")), program, WaitMs);

    // The launcher window, the tray and the browser's frame (which the icon's command brings up)
    // show the program's icon; the options window stays.
    QTRY_VERIFY_WITH_TIMEOUT(windowIcon(m_launcherWindow) != launcherIconBefore, WaitMs);
    const QString programIcon = windowIcon(m_launcherWindow);
    // The icon command brings up the browser frame titled with the application name.
    QVERIFY(desktop::waitSteadily([&] { return windowsOf(m_browser, Application).size() == 1; }, WaitMs));
    const QString frame = windowsOf(m_browser, Application).first();
    QTRY_COMPARE_WITH_TIMEOUT(windowIcon(frame), programIcon, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(trayPicture() != trayBefore, WaitMs);
    // Choosing an icon leaves the options window open.
    QCOMPARE(windowsOf(m_launcher, QStringLiteral("Options")).size(), 1);

    // "Icon" again, cancelled with Escape: the custom icon is gone from the launcher.
    clickAt(options, IconButton);
    QVERIFY(desktop::waitSteadily([&] { return windowsOf(m_launcher, QStringLiteral("Browser Icon")).size() == 1; },
                                  WaitMs));
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"),
             windowsOf(m_launcher, QStringLiteral("Browser Icon")).first()});
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    QTRY_COMPARE_WITH_TIMEOUT(stored(QStringLiteral("Icon")), QString(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(windowIcon(m_launcherWindow), launcherIconBefore, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(trayPicture(), trayBefore, WaitMs);
    // The browser is told an empty icon path, and a frame keeps its icon for that.
    QTest::qWait(500);
    QCOMPARE(windowIcon(frame), programIcon);
}

void tst_OptionsProcess::purgeButton_takesTheGameSiteButCookies()
{
    // A game domain of its own, so that the entries are the game site's whatever port it has.
    const QString sites = QDir::current().filePath(QStringLiteral("purge-sites.ini"));
    // The game site is a closed local port, and its domain is set apart, so the purge selects the
    // entries by domain.
    QVERIFY(writeSitesFile(sites, {{"Game", QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort())},
                                   {"GameDomain", "emberhold.example"}}));
    const QByteArray before = qgetenv("TARVEL_SITES");
    useSitesFile(sites);
    // Restores TARVEL_SITES however the test ends, including an early return from a failed
    // QVERIFY.
    const auto restore = qScopeGuard([&] { qputenv("TARVEL_SITES", before); });

    const QStringList addresses {
        QStringLiteral("http://www.emberhold.example/Game.ASP?id=1"),
        QStringLiteral("http://www.emberhold.example/images/map.png"),
        QStringLiteral("http://www.emberhold.example/SetCookie.asp"),
        QStringLiteral("http://www.other.example/news.asp"),
    };
    // Parallel to addresses: the two game pages go, while the cookie page and the other domain
    // stay, leaving two entries.
    const QList<bool> stays {false, false, true, true};
    QStringList folders;
    // Both the launcher's and the browser's cache folders are filled with all four addresses.
    for (const QString &program : {QStringLiteral("qellauncher"), QStringLiteral("tvb")}) {
        folders << webcache::EntryFolder(webbrowser::WebEngineCacheFolder(program));
        for (const QString &address : addresses)
            QVERIFY(
                !cachefiles::WriteEntry(folders.last(), cachefiles::KeyOf(address), QStringLiteral("01")).isEmpty());
    }
    const auto listed = [](const QString &folder) {
        QStringList found;
        for (const webcache::CacheEntry &entry : webcache::ListEntries(folder))
            found << entry.address;
        return found;
    };

    QVERIFY(startLauncher());
    const QString options = openOptions();
    QVERIFY(!options.isEmpty());
    clickAt(options, PurgeButton);

    for (const QString &folder : folders) {
        // Waits until each folder is down to two entries, then checks which addresses remain.
        QTRY_COMPARE_WITH_TIMEOUT(listed(folder).size(), 2, WaitMs);
        for (qsizetype i = 0; i < addresses.size(); ++i)
            QVERIFY2(listed(folder).contains(addresses[i]) == stays[i],
                     qPrintable(folder + QLatin1Char(' ') + addresses[i]));
    }
    // The purge leaves the window open.
    QCOMPARE(windowsOf(m_launcher, QStringLiteral("Options")).size(), 1);
}

QTEST_MAIN(tst_OptionsProcess)
#include "tst_options_process.moc"
