// The launcher's status hub: its load and unload sequences (with the music's part), menu, tray events
// and tray icon.
#include "tests/support/BoxRecorder.h"
#include "tests/support/EngineTestMain.h"
#include "tests/support/LoadedForms.h"

#include "launcher/base/basExplorer.h"
#include "launcher/messaging/BrowserLink.h"
#include "launcher/music/CTimer.h"
#include "launcher/music/MP3Class.h"
#include "launcher/music/MusicControl.h"
#include "launcher/music/PlayListFile.h"
#include "launcher/shell/frmStatus.h"
#include "tests/common/media/MediaTestFiles.h"
#include "tests/common/media/NullSink.h"

#include "common/basic/ProgramFolder.h"
#include "common/gui/BasTray.h"
#include "common/gui/MessageBox.h"
#include "common/platform/shell/NotifyIcon.h"
#include "common/platform/store/Settings.h"
#include "common/platform/windows/StatusWindow.h"
#include "common/webbrowser/WebProfile.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

using launcher::frmStatus;
namespace basExplorer = launcher::basExplorer;

namespace {

// The name the settings are stored under; a fresh store also gives it as the caption
// (freshStore_givesEveryDefault).
const QString App = QStringLiteral("Tarvel Explorer Standard");

// Writes into the "Settings" section of the store; tests call it before loadHub because Form_Load
// reads these keys while loading.
void setSetting(const QString &key, const QString &value)
{
    platform::WriteSetting(App, "Settings", key, value);
}
// Gives "<missing>" for an absent key, so a test can tell a key never written from one written
// empty.
QString getSetting(const QString &key)
{
    return platform::ReadSetting(App, "Settings", key, "<missing>");
}

// A form that notes when it is unloaded.
class RecordingForm : public gui::Form
{
public:
    // The log is not owned: it must outlive the form, which adds its object name to it when
    // unloaded, so a test can read the unload order.
    RecordingForm(const QString &name, QStringList *log) : gui::Form(name), m_log(log) { }

protected:
    void Form_Unload() override { *m_log << objectName(); }

private:
    QStringList *m_log;
};

} // namespace

// Each test loads its own hub through loadHub, and cleanup unloads every form and checks that no
// tray icon was left behind, since the icon tests count icons.
class tst_Hub : public QObject
{
    Q_OBJECT

private:
    // Records each message box shown, answers it by title when told to, and lets tests read its
    // title, prompt and style.
    BoxRecorder m_boxes;
    // The hub of the running test, or null once all forms are unloaded.
    frmStatus *m_hub = nullptr;

    // Construction and Form_Load are two steps: refusedAdd_reportsOnce_andUpdateReportsAgain does
    // them by hand to put a tray icon in place between them.
    frmStatus *loadHub()
    {
        m_hub = new frmStatus();
        m_hub->Form_Load();
        return m_hub;
    }
    // The hub goes with the other forms, so the pointer is dropped rather than left dangling.
    void unloadAll()
    {
        UnloadAllForms();
        m_hub = nullptr;
    }

private slots:
    void initTestCase()
    {
        // Without a notification area no tray icon can be added, so the whole case fails at once
        // instead of in each test.
        QVERIFY2(QSystemTrayIcon::isSystemTrayAvailable(), "these tests need a notification area (trayer)");
        NullSink::PointAtNoServer();
    }

    // The basExplorer values and the settings file outlive a test and Form_Load writes both, so
    // each test starts from no file and cleared values.
    void init()
    {
        m_boxes.clear();
        QFile::remove(platform::SettingsFilePath(App));
        basExplorer::SafeMode = false;
        basExplorer::CaptionText.clear();
        basExplorer::IconPath.clear();
    }

    void cleanup()
    {
        unloadAll();
        // A tray icon left here would make the next test's icon count start at one.
        QCOMPARE(platform::NotifyIconCount(), 0);
    }

    // With no settings file, the load leaves "Loading" at "0" and shows no box.
    void freshStore_givesEveryDefault()
    {
        frmStatus *hub = loadHub();
        QCOMPARE(basExplorer::CaptionText, App);
        QCOMPARE(hub->playListPath(), basic::ProgramFolder() + "/PlayList.txt");
        QCOMPARE(hub->musicSwitch(), false);
        QCOMPARE(hub->randomSwitch(), true);
        QCOMPARE(basExplorer::IconPath, QString());
        QCOMPARE(getSetting("Loading"), QString("0"));
        QVERIFY(m_boxes.isEmpty());
    }

    // "Music" counts as on when its text starts with a non-zero number ("2abc" is on, "False"
    // off); "Random" takes words or numbers ("true" and -1 on, "False" and 0 off), and text it
    // cannot read ("Random") leaves random play off.
    void switches_data()
    {
        QTest::addColumn<QString>("music");
        QTest::addColumn<QString>("random");
        QTest::addColumn<bool>("musicOn");
        QTest::addColumn<bool>("randomOn");
        QTest::newRow("on, False") << "1"
                                   << "False" << true << false;
        QTest::newRow("off, true") << "0"
                                   << "true" << false << true;
        QTest::newRow("number text, number") << "2abc"
                                             << "0" << true << false;
        QTest::newRow("not a number, -1") << "False"
                                          << "-1" << false << true;
        QTest::newRow("Random fails: random play off") << "1"
                                                       << "Random" << true << false;
    }
    // Both switches are written before the load, since the hub reads them only while loading.
    void switches()
    {
        QFETCH(QString, music);
        QFETCH(QString, random);
        setSetting("Music", music);
        setSetting("Random", random);
        frmStatus *hub = loadHub();
        QFETCH(bool, musicOn);
        QFETCH(bool, randomOn);
        QCOMPARE(hub->musicSwitch(), musicOn);
        QCOMPARE(hub->randomSwitch(), randomOn);
        // A failing "Random" is ignored: the load goes on to the end.
        QVERIFY(hub->completedLoadSteps().contains("launcher window"));
        QVERIFY(m_boxes.isEmpty());
    }

    // The question comes only when "Loading" is exactly "1" and -safe was not given: " 1" with a
    // blank, "0" and a missing key ask nothing, and with -safe the answer is not needed and safe
    // mode stays on.
    void safeModeQuestion_data()
    {
        QTest::addColumn<QString>("loading");
        QTest::addColumn<bool>("safeSwitch");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("safeAfter");
        QTest::newRow("1, answered Yes") << "1" << false << int(gui::IDYES) << true << true;
        QTest::newRow("1, answered No") << "1" << false << int(gui::IDNO) << true << false;
        QTest::newRow("1 with -safe") << "1" << true << 0 << false << true;
        QTest::newRow("0") << "0" << false << 0 << false << false;
        QTest::newRow("1 with blanks") << " 1" << false << 0 << false << false;
        QTest::newRow("missing") << "" << false << 0 << false << false;
    }
    // The expected answer is registered even for rows that are never asked; the test then checks
    // that no box came at all.
    void safeModeQuestion()
    {
        QFETCH(QString, loading);
        QFETCH(bool, safeSwitch);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, safeAfter);
        // The "missing" row writes nothing, so the key is truly absent.
        if (!loading.isEmpty())
            setSetting("Loading", loading);
        basExplorer::SafeMode = safeSwitch;
        m_boxes.answer("Confirmation", answer);
        loadHub();
        QCOMPARE(m_boxes.titles(), asked ? QStringList {"Confirmation"} : QStringList {});
        if (asked) {
            QCOMPARE(m_boxes[0].style, 36);
            QVERIFY(m_boxes[0].prompt.startsWith("There may have been a problem using the new skinning system"));
            QVERIFY(
                m_boxes[0].prompt.endsWith("?\r\n\r\nYou can force the launcher to use Safe mode by using the -safe "
                                           "command line parameter."));
        }
        QCOMPARE(basExplorer::SafeMode, safeAfter);
        // Whatever the answer, the load leaves "Loading" at "0".
        QCOMPARE(getSetting("Loading"), QString("0"));
    }

    // A 16 by 16 red picture is the custom icon; reading pixel (8, 8) of the tray icon shows it
    // was the one used.
    void loadSequence_runsInOrder()
    {
        const QString icon = QDir(qEnvironmentVariable("TARVEL_TEST_ROOT")).filePath("custom.png");
        QImage picture(16, 16, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(icon));
        setSetting("Icon", icon);
        frmStatus *hub = loadHub();
        // "loading 1" then "loading 0": the flag is set and cleared before the icon setting is
        // read, and the tray icon comes after that setting.
        QCOMPARE(hub->completedLoadSteps(), (QStringList {"play list path", "caption", "safe mode question",
                                                          "loading 1", "loading 0", "icon setting", "tray icon",
                                                          "music switch", "random switch", "hook", "launcher window"}));
        // The custom icon was known when the tray icon was added.
        QCOMPARE(basExplorer::IconPath, icon);
        QCOMPARE(BasTray::TrayData().hIcon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
        QVERIFY(hub->IconShown());
        QVERIFY(hub->browserLink()->IsHooked());
    }

    void musicAtLoadAndUnload_data()
    {
        QTest::addColumn<QString>("music");
        QTest::addColumn<bool>("plays");
        QTest::newRow("on") << "1" << true;
        QTest::newRow("off") << "0" << false;
    }
    // "Random" is off so that the first entry, low.wav, is the one that plays; with music off no
    // file is set and no timer exists.
    void musicAtLoadAndUnload()
    {
        // Load: the play list into the hub's list, then, with "Music" on, its first entry playing.
        // Unload: the hub's list written back, then the music stopped.
        QFETCH(QString, music);
        QFETCH(bool, plays);
        const QDir root(qEnvironmentVariable("TARVEL_TEST_ROOT"));
        const QString low = root.filePath("low.wav"), high = root.filePath("high.wav");
        QVERIFY(mediatest::writeFile(low, mediatest::wavTone(3, 440)));
        QVERIFY(mediatest::writeFile(high, mediatest::wavTone(3, 880)));
        const QString list = root.filePath("hub-list.txt");
        QVERIFY(launcher::PlayListFile::Write(list, {low, high}));
        setSetting("LastPlayList", list);
        setSetting("Music", music);
        setSetting("Random", "False");
        frmStatus *hub = loadHub();
        QVERIFY(hub->completedLoadSteps().contains("launcher window"));
        QCOMPARE(hub->music()->EntryCount(), 2);
        QCOMPARE(hub->music()->Entry(0), low);
        QCOMPARE(hub->music()->Entry(1), high);
        launcher::MP3Class *engine = hub->music()->MP3();
        QVERIFY(engine);
        QCOMPARE(engine->MP3File, plays ? low : QString());
        QCOMPARE(hub->music()->Timer1() != nullptr, plays);
        if (plays)
            QVERIFY(hub->music()->Timer1()->Enabled());

        // An entry added to the hub's list after load shows the file is written from the list, not
        // copied from the old file.
        hub->lstPlayer->addItem(root.filePath("added.mid"));
        QStringList fileAtStop {"<not stopped>"};
        // Reading the file when StopPlay fires proves the write came before the stop; "<not
        // stopped>" remains if StopPlay never fires.
        connect(engine, &launcher::MP3Class::StopPlay, engine,
                [&] { fileAtStop = launcher::PlayListFile::Read(list); });
        unloadAll();
        const QStringList written {low, high, root.filePath("added.mid")};
        QCOMPARE(launcher::PlayListFile::Read(list), written);
        QCOMPARE(fileAtStop, written);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.titles().join(',')));
    }

    // A plain file where the settings folder should be makes the write of "Loading" fail, so the
    // steps stop after "safe mode question".
    void failureInEarlySteps_showsErrorAndEnds()
    {
        // A file where the settings folder should be: reading finds nothing, writing "Loading" fails.
        const QString settingsFolder = QFileInfo(platform::SettingsFilePath(App)).absolutePath();
        QDir(settingsFolder).removeRecursively();
        QFile blocker(settingsFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        frmStatus *hub = loadHub();
        QCOMPARE(m_boxes.titles(), QStringList {"Error in Form_Load()"});
        QVERIFY(m_boxes[0].prompt.startsWith("Err - 76"));
        QCOMPARE(m_boxes[0].style, 16);
        // Nothing past the failing step ran: no tray icon was added and the browser link was never
        // hooked.
        QCOMPARE(hub->completedLoadSteps(), (QStringList {"play list path", "caption", "safe mode question"}));
        QCOMPARE(platform::NotifyIconCount(), 0);
        QVERIFY(!hub->browserLink()->IsHooked());
        // The hub unloaded itself after the box: nothing is left to hold the launcher open.
        QVERIFY(hub->isUnloaded());
        QVERIFY(!gui::IsFormLoaded("frmStatus"));
        QVERIFY(gui::Form::Forms().isEmpty());
        // The blocking file is removed so later tests can create the settings folder again.
        QVERIFY(QFile::remove(settingsFolder));
    }

    // Submenu items are listed after their parent with two leading spaces; only one level of
    // submenus is read.
    void menu_hasEveryItemInOrder()
    {
        frmStatus *hub = loadHub();
        QStringList captions;
        for (QAction *action : hub->menu()->actions()) {
            captions << action->text();
            if (action->menu()) {
                for (QAction *inner : action->menu()->actions())
                    captions << "  " + inner->text();
            }
        }
        QCOMPARE(captions,
                 (QStringList {"Links", "  Forums", "  Topgamevotes.net Vote", "  Website", "Utilities",
                               "  Take Screenshot", "  Play List", "  Skinny Mode", "  Options", "Open", "Exit"}));
        QCOMPARE(hub->menu()->defaultAction(), hub->mnuExit);
        QVERIFY(hub->mnuExit->font().bold());
        // The desktop-wide key is shown where the desktop gives it (an X11 display), else none.
        QCOMPARE(hub->mnuTS->shortcut(), QGuiApplication::platformName() == QLatin1String("xcb")
                                             ? QKeySequence(Qt::CTRL | Qt::Key_F12)
                                             : QKeySequence());
        // The item can be checked but starts unchecked.
        QVERIFY(hub->mnuBrowserBar->isCheckable());
        QVERIFY(!hub->mnuBrowserBar->isChecked());
    }

    // The count is read right after each Dispatch, so the menu is expected to have been shown by
    // then; the timers queue two more events while it is open and close it after 200 ms.
    void rightClick_popsUpMenu_andDropsEventsMeanwhile()
    {
        frmStatus *hub = loadHub();
        int shown = 0;
        connect(hub->menu(), &QMenu::aboutToShow, this, [&] {
            ++shown;
            // A second right-click and a double-click while the menu is open are dropped.
            QTimer::singleShot(50, hub, [hub] {
                hub->statusWindow()->Dispatch(platform::WM_MOUSEMOVE, 0, 517);
                hub->statusWindow()->Dispatch(platform::WM_MOUSEMOVE, 0, 515);
            });
            QTimer::singleShot(200, hub->menu(), &QMenu::close);
        });
        // The same event given again after the menu is handled pops it up a second time; the event
        // given with 514 does not.
        hub->statusWindow()->Dispatch(platform::WM_MOUSEMOVE, 0, 517);
        QCOMPARE(shown, 1);
        // Once handled, the next event is taken again.
        hub->statusWindow()->Dispatch(platform::WM_MOUSEMOVE, 0, 517);
        QCOMPARE(shown, 2);
        // Other mouse messages do nothing.
        hub->statusWindow()->Dispatch(platform::WM_MOUSEMOVE, 0, 514);
        QCOMPARE(shown, 2);
    }

    // Unloading every form except the hub leaves no launcher window; the event with 515 must load
    // it again, leaving exactly the hub and the launcher window.
    void doubleClick_withoutBrowser_showsLauncherWindowAgain()
    {
        frmStatus *hub = loadHub();
        QVERIFY(gui::IsFormLoaded("frmLauncher"));
        for (gui::Form *form : gui::Form::Forms()) {
            if (form != hub)
                form->Unload();
        }
        QVERIFY(!gui::IsFormLoaded("frmLauncher"));
        hub->statusWindow()->Dispatch(platform::WM_MOUSEMOVE, 0, 515);
        QVERIFY(gui::IsFormLoaded("frmLauncher"));
        QCOMPARE(gui::Form::Forms().size(), 2);
        QVERIFY(gui::Form::Forms().last()->isVisible());
        // While it is loaded, "Open" shows the same window rather than a second one.
        hub->mnuOpen_Click();
        QCOMPARE(gui::Form::Forms().size(), 2);
    }

    // Compared at 32 pixels, the tray icon is the same picture as the program icon.
    void noCustomIcon_trayShowsProgramIcon()
    {
        loadHub();
        QCOMPARE(BasTray::TrayData().hIcon.pixmap(32).toImage(), frmStatus::ProgramIcon().pixmap(32).toImage());
    }

    // The two recording forms are loaded after the launcher window, so newest first means
    // "frmNewer" unloads before "frmOlder".
    void exit_unloadsNewestFirstThenHub()
    {
        QStringList unloaded;
        frmStatus *hub = loadHub();
        QVERIFY(gui::IsFormLoaded("frmLauncher"));
        new RecordingForm("frmOlder", &unloaded);
        new RecordingForm("frmNewer", &unloaded);
        QCOMPARE(platform::NotifyIconCount(), 1);
        QSignalSpy hubGone(hub, &QObject::destroyed);
        hub->mnuExit_Click();
        QCOMPARE(unloaded, (QStringList {"frmNewer", "frmOlder"}));
        QVERIFY(gui::Form::Forms().isEmpty());
        QVERIFY(!gui::IsFormLoaded("frmLauncher"));
        QCOMPARE(platform::NotifyIconCount(), 0);
        // The hook is gone with the hub.
        QVERIFY(!hub->browserLink()->IsHooked());
        QVERIFY(hubGone.wait(1000));
        // The hub is already destroyed, so cleanup must not keep a pointer to it.
        m_hub = nullptr;
    }

    // The tip keeps at most 63 bytes and never half a character: 40 characters of two bytes each
    // are 80 bytes, and 31 of them fill 62, since a 32nd would need 64.
    void trayTip_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tip");
        QTest::newRow("63 characters, whole") << QString(63, 'a') << QString(63, 'a');
        QTest::newRow("64 characters, cut") << QString(64, 'b') << QString(63, 'b');
        QTest::newRow("200 characters, cut") << QString(200, 'c') << QString(63, 'c');
        QTest::newRow("empty") << QString() << QString();
        // Two-byte characters: 31 fit before the 63rd byte; half a character is dropped.
        QTest::newRow("multi-byte, cut on a character") << QString(40, QChar(0x00e9)) << QString(31, QChar(0x00e9));
    }
    // The tip is read back from icon id 1 of the hub's status window, the same owner and id that
    // refusedAdd_reportsOnce_andUpdateReportsAgain plants.
    void trayTip()
    {
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        setSetting("Caption", caption);
        frmStatus *hub = loadHub();
        QCOMPARE(platform::NotifyIconToolTip(hub->statusWindow(), 1), tip);
        QCOMPARE(BasTray::TrayData().cbSize, 88u);
        QCOMPARE(BasTray::TrayData().uFlags, 7u);
        QCOMPARE(BasTray::TrayData().uCallbackMessage, 0x200u);
    }

    // A second AddIcon while the icon is shown adds nothing, so the count stays at one.
    void addIconTwice_addsOneIcon()
    {
        frmStatus *hub = loadHub();
        hub->AddIcon();
        QCOMPARE(platform::NotifyIconCount(), 1);
        hub->DeleteIcon();
        QVERIFY(!hub->IconShown());
        QCOMPARE(platform::NotifyIconCount(), 0);
        // Deleting again asks for an icon that is not there: nothing is reported.
        hub->DeleteIcon();
        QVERIFY(m_boxes.isEmpty());
    }

    // The hub is built without loadHub so an icon with its window and id 1 can be added before
    // Form_Load tries the same add.
    void refusedAdd_reportsOnce_andUpdateReportsAgain()
    {
        auto *hub = new frmStatus();
        m_hub = hub;
        // Someone else's icon with the same owner and id makes the shell refuse the add.
        platform::NOTIFYICONDATA taken;
        taken.hWnd = hub->statusWindow();
        taken.uID = 1;
        QVERIFY(platform::Shell_NotifyIcon(platform::NIM_ADD, taken));
        hub->Form_Load();
        QCOMPARE(m_boxes.titles(), QStringList {gui::ProgramTitle()});
        QCOMPARE(m_boxes[0].prompt, QString("Unable to add icon to system tray!"));
        QCOMPARE(m_boxes[0].style, 0);
        // The refused add still counts the icon as shown.
        QVERIFY(hub->IconShown());
        // The add is not tried again while the icon counts as shown.
        hub->AddIcon();
        QCOMPARE(m_boxes.size(), 1);
        // With no icon to change, an update is refused too.
        QVERIFY(platform::Shell_NotifyIcon(platform::NIM_DELETE, taken));
        BasTray::UpdateIcon();
        QCOMPARE(m_boxes.size(), 2);
        QCOMPARE(m_boxes[1].prompt, QString("Unable to add icon to system tray!"));
    }
};

TARVEL_ENGINE_TEST_MAIN(tst_Hub, "")
#include "tst_hub.moc"
