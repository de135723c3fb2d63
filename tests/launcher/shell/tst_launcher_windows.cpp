// Every window of the launcher shows each of its controls whole with the fonts in use and lies in
// the screen's free area: the login window (with and without its menu button), Options, the player
// and the message boxes. CTest runs it at scale 1 and again under QT_SCALE_FACTOR=2.
#include "tests/common/media/NullSink.h"
#include "tests/support/EngineTestMain.h"
#include "tests/support/LoadedForms.h"
#include "tests/support/WholeControls.h"

#include "launcher/access/LauncherHost.h"
#include "launcher/access/frmLauncher.h"
#include "launcher/base/basExplorer.h"
#include "launcher/music/MusicControl.h"
#include "launcher/music/frmQelPlayer.h"
#include "launcher/shell/frmOptions.h"
#include "launcher/shell/frmStatus.h"

#include "common/gui/MessageBox.h"
#include "common/platform/store/Settings.h"
#include "common/protocol/Protocol.h"

#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

using namespace launcher;

namespace {

const QString App = QStringLiteral("Tarvel Explorer Standard");

// A hub that only says whether the login window offers the menu itself.
class MenuHost final : public LauncherHost
{
public:
    explicit MenuHost(bool menuOnWindow) : m_menuOnWindow(menuOnWindow) { }
    QImage &ScreenshotPicture() override { return m_picture; }
    BrowserLink *Link() override { return nullptr; }
    BrowserPrestart *Prestart() override { return nullptr; }
    void ShowOptions() override { }
    void UnloadHub() override { }
    bool MenuOnWindow() override { return m_menuOnWindow; }
    void PopUpMenu(const QPoint &) override { }

private:
    bool m_menuOnWindow = false;
    QImage m_picture;
};

// What the check finds in the window once it is on the screen; a window in which it measured no
// text at all counts as one it could not look at.
QStringList problemsOnceShown(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return {QStringLiteral("%1 was not shown").arg(window->objectName())};
    int checked = 0;
    QStringList problems = wholecontrols::problemsOf(window, &checked);
    if (checked == 0)
        problems << QStringLiteral("%1: no text measured").arg(window->objectName());
    return problems;
}

} // namespace

class tst_LauncherWindows : public QObject
{
    Q_OBJECT

    frmStatus *m_hub = nullptr;

    // The hub loaded as the launcher loads it: it shows the login window.
    frmStatus *loadHub()
    {
        m_hub = new frmStatus();
        m_hub->Form_Load();
        return m_hub;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QSystemTrayIcon::isSystemTrayAvailable(), "these tests need a notification area (trayer)");
        NullSink::PointAtNoServer();
    }

    void init()
    {
        QFile::remove(platform::SettingsFilePath(App));
        basExplorer::CaptionText.clear();
        basExplorer::IconPath.clear();
    }

    void cleanup()
    {
        UnloadAllForms();
        m_hub = nullptr;
    }

    void loginWindow_data()
    {
        QTest::addColumn<bool>("menuOnWindow");
        QTest::newRow("with a tray icon") << false;
        QTest::newRow("without one: its menu button") << true;
    }

    void loginWindow()
    {
        QFETCH(bool, menuOnWindow);
        MenuHost host(menuOnWindow);
        auto *window = new frmLauncher(&host);
        QCOMPARE(window->cmdMenu != nullptr, menuOnWindow);
        window->show();
        const QStringList problems = problemsOnceShown(window);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        window->Unload();
    }

    void options()
    {
        loadHub();
        auto *options = new frmOptions(*m_hub);
        options->show();
        const QStringList problems = problemsOnceShown(options);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void player()
    {
        loadHub();
        m_hub->music()->ShowPlayer();
        frmQelPlayer *player = m_hub->music()->Player();
        QVERIFY(player);
        const QStringList problems = problemsOnceShown(player);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void messageBoxes_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("title");

        QTest::newRow("page not found") << QStringLiteral(
            "There was an error while trying to connect to the URL - "
            "http://127.0.0.1:9/launcher.asp\r\n\r\nThis may mean the game server is down, click on "
            "OK to be redirected to the 127.0.0.1 where you can check for recent announcements.")
                                        << (gui::MB_OKCANCEL | gui::MB_ICONINFORMATION)
                                        << QStringLiteral("Page not Found");
        QTest::newRow("browser gone") << protocol::TargetMissingText << int(gui::MB_ICONINFORMATION)
                                      << protocol::SendFailureTitle;
        QTest::newRow("an error") << QStringLiteral("Err - 9Subscript out of range") << int(gui::MB_ICONSTOP)
                                  << QStringLiteral("Error in cmdButton_Click()");
    }

    void messageBoxes()
    {
        QFETCH(QString, prompt);
        QFETCH(int, style);
        QFETCH(QString, title);
        QStringList problems;
        bool seen = false;
        // The box runs its own loop: it is looked at from inside it, then answered.
        QTimer look;
        look.setInterval(20);
        connect(&look, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || seen)
                return;
            seen = true;
            look.stop();
            problems = problemsOnceShown(box);
            box->buttons().constFirst()->click();
        });
        look.start();
        gui::ShowMessageBox(prompt, style, title);
        QVERIFY(seen);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

TARVEL_ENGINE_TEST_MAIN(tst_LauncherWindows, "")
#include "tst_launcher_windows.moc"
