// The real launcher's file dialogs, driven with the real pointer and keyboard: a dialog has no
// owner, so while the player window's "Music File" dialog is open the player window still takes
// clicks and opens its "Play List" dialog beside it; while the options window's "Browser Icon" dialog
// is open the options window (modal to the others) still takes clicks, and "OK" may close it under
// the dialog, whose answer then changes nothing.
#include "tests/support/DesktopInput.h"
#include "tests/support/NeededTools.h"
#include "tests/support/RecordedBoxes.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/WindowManager.h"

#include "common/platform/store/Settings.h"
#include "common/platform/windows/WindowMessages.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTest>

namespace {

const QString Application = QStringLiteral("Tarvel Explorer Standard");
constexpr int WaitMs = 20000;

// Places in client pixels: the launcher window's "Options"; the options window's "Play Music",
// "Icon" and "OK"; the player window's "Add" and "Open".
const QPoint OptionsButton(500, 460);
const QPoint MusicBox(22, 22);
const QPoint IconButton(52, 52);
const QPoint OkButton(260, 148);
const QPoint AddButton(16 + 36, 16 + 12);
const QPoint OpenButton(96 + 36, 16 + 12);

QString stored(const QString &key)
{
    return platform::ReadSetting(Application, QStringLiteral("Settings"), key, QStringLiteral("<none>"));
}

void xdotool(const QStringList &arguments)
{
    desktop::run(QStringLiteral("xdotool"), arguments);
}

void clickAt(const QString &window, QPoint at)
{
    xdotool({"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

void typeInto(const QString &window, const QStringList &keys, const QString &text = {})
{
    xdotool({"windowactivate", "--sync", window});
    if (!text.isEmpty())
        xdotool({"type", "--delay", "20", text});
    if (!keys.isEmpty())
        xdotool(QStringList {"key"} + keys);
}

// Moves a dialog off the window that opened it (both open over the login window, in the middle of
// the screen), to the screen's lower right, so that the window can be clicked beside it.
void moveAside(const QString &dialog)
{
    xdotool({"windowmove", "--sync", dialog, "1300", "600"});
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class tst_DialogsProcess : public QObject
{
    Q_OBJECT

    WindowManager m_windowManager;
    QProcess m_launcher;
    QString m_boxes;
    QString m_list;

    QStringList windowsTitled(const QString &title) const
    {
        return WindowManager::windowsTitled(m_launcher.processId(), title);
    }

    // The one window of the launcher with that title, once it stays shown; empty when it does not.
    QString windowTitled(const QString &title) const
    {
        if (!desktop::waitSteadily([&] { return windowsTitled(title).size() == 1; }, WaitMs))
            return {};
        return windowsTitled(title).first();
    }

    bool exitLauncher()
    {
        const QString icon = desktop::trayIcon(QStringLiteral("qellauncher"));
        if (icon.isEmpty() || !desktop::openTrayMenu(QStringLiteral("qellauncher"), icon))
            return false;
        // Up from the top wraps to the last item, "Exit".
        xdotool({"key", "Up", "Return"});
        return m_launcher.waitForFinished(WaitMs) && m_launcher.exitStatus() == QProcess::NormalExit
               && m_launcher.exitCode() == 0;
    }

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_TOOLS("xdotool");
        // Activating a window for the keyboard is the window manager's.
        QVERIFY2(m_windowManager.start(), "openbox and wmctrl are needed");
        m_boxes = QDir::current().filePath(QStringLiteral("boxes.jsonl"));
        m_list = QDir::current().filePath(QStringLiteral("list.txt"));
    }

    void init()
    {
        RemoveAllSettings();
        QFile::remove(m_boxes);
        QFile::remove(m_list);
        QVERIFY(QFile(m_list).open(QIODevice::WriteOnly));
        // Quiet: only the windows are watched.
        platform::WriteSetting(Application, "Settings", "Music", "0");
        platform::WriteSetting(Application, "Settings", "LastPlayList", m_list);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVEL_TEST_BOXES"), m_boxes);
        m_launcher.setProcessEnvironment(env);
        m_launcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_launcher.setStandardOutputFile(QProcess::nullDevice());
        m_launcher.start(QStringLiteral(TARVEL_BIN_DIR "/qellauncher"), {});
        QVERIFY(m_launcher.waitForStarted());
    }

    void cleanup()
    {
        if (m_launcher.state() != QProcess::NotRunning) {
            m_launcher.kill();
            m_launcher.waitForFinished(10000);
        }
        for (const QJsonObject &box : readBoxes(m_boxes))
            QVERIFY2(box[QLatin1String("title")].toString() != QLatin1String("Error in cmdButton_Click()"),
                     QJsonDocument(box).toJson(QJsonDocument::Compact).constData());
    }

    void playerWindow_takesClicksBesideItsDialog()
    {
        QVERIFY(!windowTitled(QStringLiteral("Emberhold")).isEmpty());
        const QString icon = desktop::trayIcon(QStringLiteral("qellauncher"));
        QVERIFY(!icon.isEmpty());
        QVERIFY(desktop::openTrayMenu(QStringLiteral("qellauncher"), icon));
        // Links, Utilities, into it, Take Screenshot, Play List.
        xdotool({"key", "--delay", "150", "Down", "Down", "Right", "Down", "Return"});
        const QString player = windowTitled(QStringLiteral("Qel Player"));
        QVERIFY(!player.isEmpty());

        // "Add": its dialog. The player window still takes a click: "Open" brings the second dialog.
        clickAt(player, AddButton);
        const QString musicFile = windowTitled(QStringLiteral("Music File"));
        QVERIFY(!musicFile.isEmpty());
        moveAside(musicFile);
        clickAt(player, OpenButton);
        const QString playList = windowTitled(QStringLiteral("Play List"));
        QVERIFY(!playList.isEmpty());
        QCOMPARE(windowsTitled(QStringLiteral("Music File")).size(), 1);

        // The second cancelled, a file chosen in the first: it joins the list, which "Exit" writes.
        typeInto(playList, {"Escape"});
        QVERIFY(desktop::waitSteadily([&] { return windowsTitled(QStringLiteral("Play List")).isEmpty(); }, WaitMs));
        const QString song = QDir::current().filePath(QStringLiteral("song.mp3"));
        QVERIFY(QFile(song).open(QIODevice::WriteOnly));
        typeInto(musicFile, {"Return"}, song);
        QVERIFY(desktop::waitSteadily([&] { return windowsTitled(QStringLiteral("Music File")).isEmpty(); }, WaitMs));
        QVERIFY(exitLauncher());
        QCOMPARE(contents(m_list), (song + "\r\n").toUtf8());
    }

    void optionsWindow_takesClicksBesideItsDialog_andMayCloseFirst()
    {
        platform::WriteSetting(Application, "Settings", "Icon", "/kept/icon.ico");
        const QString launcherWindow = windowTitled(QStringLiteral("Emberhold"));
        QVERIFY(!launcherWindow.isEmpty());
        xdotool({"windowactivate", "--sync", launcherWindow});
        clickAt(launcherWindow, OptionsButton);
        const QString options = windowTitled(QStringLiteral("Options"));
        QVERIFY(!options.isEmpty());
        clickAt(options, IconButton);
        const QString dialog = windowTitled(QStringLiteral("Browser Icon"));
        QVERIFY(!dialog.isEmpty());

        // Beside its dialog the options window takes a click: "Play Music" is written at once.
        moveAside(dialog);
        clickAt(options, MusicBox);
        QTRY_COMPARE_WITH_TIMEOUT(stored(QStringLiteral("Music")), QStringLiteral("1"), WaitMs);
        // "OK" closes it while the dialog is open; cancelling the dialog then changes no icon.
        clickAt(options, OkButton);
        QVERIFY(desktop::waitSteadily([&] { return windowsTitled(QStringLiteral("Options")).isEmpty(); }, WaitMs));
        QCOMPARE(windowsTitled(QStringLiteral("Browser Icon")).size(), 1);
        typeInto(dialog, {"Escape"});
        QVERIFY(desktop::waitSteadily([&] { return windowsTitled(QStringLiteral("Browser Icon")).isEmpty(); }, WaitMs));
        QCOMPARE(stored(QStringLiteral("Icon")), QStringLiteral("/kept/icon.ico"));
        // The launcher goes on: its status window answers and its own "Exit" ends it.
        QVERIFY(!platform::FindWindow(QStringLiteral("Launcher Status Bar")).isNull());
        QVERIFY(exitLauncher());
    }
};

QTEST_MAIN(tst_DialogsProcess)
#include "tst_dialogs_process.moc"
