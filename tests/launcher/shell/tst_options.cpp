// The options window on a loaded hub: its layout, what "OK" saves and where it goes (the tray tip,
// the music switches), "Play Music" written at each change, a refused tray icon not added twice,
// the keys that run its buttons and the error box of a failing command.
#include "tests/support/BoxRecorder.h"
#include "tests/support/EngineTestMain.h"
#include "tests/support/LoadedForms.h"

#include "launcher/base/basExplorer.h"
#include "launcher/music/MusicControl.h"
#include "launcher/shell/frmOptions.h"
#include "launcher/shell/frmStatus.h"
#include "tests/common/media/NullSink.h"

#include "common/basic/ProgramFolder.h"
#include "common/gui/BasTray.h"
#include "common/gui/FileDialogs.h"
#include "common/gui/MessageBox.h"
#include "common/platform/shell/NotifyIcon.h"
#include "common/platform/store/Settings.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>

using launcher::frmOptions;
using launcher::frmStatus;
namespace basExplorer = launcher::basExplorer;

namespace {

const QString App = QStringLiteral("Tarvel Explorer Standard");

void setSetting(const QString &key, const QString &value)
{
    platform::WriteSetting(App, "Settings", key, value);
}

QString setting(const QString &key)
{
    return platform::ReadSetting(App, "Settings", key, "<missing>");
}

} // namespace

class tst_Options : public QObject
{
    Q_OBJECT

    BoxRecorder m_boxes;
    frmStatus *m_hub = nullptr;

    frmOptions *open()
    {
        auto *options = new frmOptions(*m_hub);
        options->show();
        return options;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QSystemTrayIcon::isSystemTrayAvailable(), "these tests need a notification area (trayer)");
        NullSink::PointAtNoServer();
    }

    void init()
    {
        m_boxes.clear();
        QFile::remove(platform::SettingsFilePath(App));
        basExplorer::CaptionText.clear();
        basExplorer::IconPath.clear();
        m_hub = new frmStatus();
        m_hub->Form_Load();
        // The launcher window the load showed is not part of these cases.
        for (gui::Form *form : gui::Form::Forms()) {
            if (form != m_hub)
                form->Unload();
        }
        m_boxes.clear();
    }

    void cleanup()
    {
        UnloadAllForms();
        m_hub = nullptr;
        QCOMPARE(platform::NotifyIconCount(), 0);
    }

    void layout_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("design");
        QTest::addColumn<QString>("text");

        QTest::newRow("Play Music") << "chkMusic" << QRect(16, 16, 153, 13) << "Play Music";
        QTest::newRow("Random Play") << "chkRandom" << QRect(184, 16, 89, 13) << "Random Play";
        QTest::newRow("Icon") << "cmdButton1" << QRect(16, 40, 73, 25) << "Icon";
        QTest::newRow("Caption label") << "lbltxtCaption" << QRect(16, 72, 80, 17) << "Caption:";
        QTest::newRow("Caption") << "txtCaption" << QRect(96, 72, 193, 19) << QString();
        QTest::newRow("Purge") << "cmdButton2" << QRect(16, 136, 169, 25) << "Purge Temporary Internet Files";
        QTest::newRow("OK") << "cmdButton0" << QRect(224, 136, 73, 25) << "OK";
    }

    // Each control as designed or larger, where the fonts in use need it, never further up or (but
    // "OK") to the left than designed; the window no smaller than its designed client area (304 x 174 outside a
    // tool window's frame).
    void layout()
    {
        QFETCH(QString, name);
        QFETCH(QRect, design);
        QFETCH(QString, text);
        frmOptions *options = open();
        QCOMPARE(options->windowTitle(), QStringLiteral("Options"));
        QVERIFY(options->width() >= 304 - 6);
        QVERIFY(options->height() >= 174 - 6 - 17);
        QCOMPARE(options->minimumSize(), options->maximumSize());
        auto *control = options->findChild<QWidget *>(name);
        QVERIFY(control);
        const QRect place = control->geometry();
        QVERIFY2(place.width() >= design.width() && place.height() >= design.height(), qPrintable(name));
        QVERIFY2(place.top() >= design.top(), qPrintable(name));
        // "OK" keeps to the right edge (below).
        if (name != QLatin1String("cmdButton0"))
            QVERIFY2(place.left() >= design.left(), qPrintable(name));
        QVERIFY(options->rect().contains(place));
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            QCOMPARE(button->text(), text);
        else if (auto *label = qobject_cast<QLabel *>(control))
            QCOMPARE(label->text(), text);
    }

    // The design's arrangement: the two boxes side by side, "Icon" under them, the caption's label
    // and field on a row under it, and the bottom row with "Purge Temporary Internet Files" on the
    // left and "OK" on the right, as far from the right edge as the caption field.
    void layout_keepsTheArrangement()
    {
        frmOptions *options = open();
        const QRect music = options->chkMusic->geometry(), random = options->chkRandom->geometry();
        const QRect icon = options->cmdButton[1]->geometry();
        const QRect label = options->lbltxtCaption->geometry(), caption = options->txtCaption->geometry();
        const QRect purge = options->cmdButton[2]->geometry(), ok = options->cmdButton[0]->geometry();
        QCOMPARE(music.topLeft(), QPoint(16, 16));
        QCOMPARE(random.top(), music.top());
        QVERIFY(random.left() > music.right());
        QCOMPARE(icon.left(), 16);
        QVERIFY(icon.top() > std::max(music.bottom(), random.bottom()));
        QVERIFY(label.top() > icon.bottom() && caption.top() > icon.bottom());
        QVERIFY(caption.left() > label.right());
        QVERIFY(purge.top() > std::max(label.bottom(), caption.bottom()));
        QCOMPARE(ok.top(), purge.top());
        QVERIFY(ok.left() > purge.right());
        QCOMPARE(options->width() - 1 - ok.right(), 9);
        QVERIFY(options->width() - 1 - caption.right() >= 9);
        QCOMPARE(options->height() - 1 - ok.bottom(), 9);
    }

    void load_takesTheHubsValues_data()
    {
        QTest::addColumn<QString>("music");
        QTest::addColumn<bool>("random");
        QTest::addColumn<bool>("musicTicked");

        QTest::newRow("music on, ordered") << "1" << false << true;
        QTest::newRow("music off, random") << "0" << true << false;
        QTest::newRow("a number other than 0 is on") << "7" << true << true;
    }

    void load_takesTheHubsValues()
    {
        QFETCH(QString, music);
        QFETCH(bool, random);
        QFETCH(bool, musicTicked);
        setSetting("Music", music);
        m_hub->music()->RandomSwitch = random;
        m_hub->music()->MusicSwitch = !musicTicked;
        basExplorer::CaptionText = QStringLiteral("Current;Caption");
        frmOptions *options = open();
        QCOMPARE(options->chkMusic->isChecked(), musicTicked);
        QCOMPARE(options->chkRandom->isChecked(), random);
        QCOMPARE(options->txtCaption->text(), QStringLiteral("Current;Caption"));
        QCOMPARE(options->txtCaption->maxLength(), 64);
        // The music switch follows the box from the load on.
        QCOMPARE(m_hub->music()->MusicSwitch, musicTicked);
        // Ticked by the load: written back as "1".
        QCOMPARE(setting("Music"), musicTicked ? QStringLiteral("1") : music);
    }

    void playMusic_writtenAtEachChange()
    {
        frmOptions *options = open();
        QCOMPARE(options->chkMusic->isChecked(), false);
        QTest::mouseClick(options->chkMusic, Qt::LeftButton, {}, QPoint(5, 6));
        QCOMPARE(setting("Music"), QStringLiteral("1"));
        QTest::mouseClick(options->chkMusic, Qt::LeftButton, {}, QPoint(5, 6));
        QCOMPARE(setting("Music"), QStringLiteral("0"));
        // Closed with its close box: nothing more is applied.
        options->chkRandom->setChecked(!options->chkRandom->isChecked());
        options->txtCaption->setText(QStringLiteral("Not saved"));
        options->close();
        QCOMPARE(setting("Caption"), QStringLiteral("<missing>"));
        QCOMPARE(setting("Random"), QStringLiteral("<missing>"));
    }

    void ok_savesAndApplies_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("random");
        QTest::addColumn<QString>("caption");

        QTest::newRow("empty: the default") << QString() << true << App;
        QTest::newRow("semicolons stay in the tip") << QStringLiteral("A;B;") << false << QStringLiteral("A;B;");
    }

    void ok_savesAndApplies()
    {
        QFETCH(QString, typed);
        QFETCH(bool, random);
        QFETCH(QString, caption);
        frmOptions *options = open();
        const QPointer<frmOptions> window(options);
        options->txtCaption->setText(typed);
        options->chkRandom->setChecked(random);
        QTest::mouseClick(options->cmdButton[0], Qt::LeftButton);
        QCOMPARE(setting("Caption"), caption);
        QCOMPARE(basExplorer::CaptionText, caption);
        QCOMPARE(setting("Random"), random ? QStringLiteral("True") : QStringLiteral("False"));
        QCOMPARE(m_hub->music()->RandomSwitch, random);
        QCOMPARE(platform::NotifyIconToolTip(m_hub->statusWindow(), 1), caption);
        QVERIFY(options->isUnloaded());
        QVERIFY(m_boxes.titles().isEmpty());
    }

    void longStoredCaption_shownAndSavedWhole()
    {
        // 64 characters is what can be typed; a longer caption stored earlier is not cut.
        const QString stored = QStringLiteral("A caption from an earlier version, longer than anyone could type here");
        QVERIFY(stored.size() > 64);
        basExplorer::CaptionText = stored;
        frmOptions *options = open();
        QCOMPARE(options->txtCaption->text(), stored);
        QTest::mouseClick(options->cmdButton[0], Qt::LeftButton);
        QCOMPARE(setting("Caption"), stored);
    }

    void iconButton_asksForAnIconFile()
    {
        QList<basDialogs::FileDialogRequest> requests;
        auto previous = basDialogs::SetFileDialogPresenter([&requests](const basDialogs::FileDialogRequest &request) {
            requests << request;
            return std::optional<QString>();
        });
        frmOptions *options = open();
        QTest::mouseClick(options->cmdButton[1], Qt::LeftButton);
        basDialogs::SetFileDialogPresenter(std::move(previous));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].title, QStringLiteral("Browser Icon"));
        // File must exist, read-only box ticked and hidden.
        QCOMPARE(requests[0].flags, 0x1005);
        QCOMPARE(requests[0].startFolder, basic::ProgramFolder());
    }

    void closedWhileItsIconDialogIsOpen_theAnswerIsDropped_data()
    {
        QTest::addColumn<bool>("byOk"); // else by its close box
        QTest::newRow("OK") << true;
        QTest::newRow("close box") << false;
    }
    void closedWhileItsIconDialogIsOpen_theAnswerIsDropped()
    {
        // The window stays usable beside its dialog, so it may be closed before the dialog is.
        QFETCH(bool, byOk);
        setSetting("Icon", "/kept/icon.ico");
        QPointer<frmOptions> options = open();
        bool gone = false;
        auto previous = basDialogs::SetFileDialogPresenter([&](const basDialogs::FileDialogRequest &) {
            if (byOk)
                QTest::mouseClick(options->cmdButton[0], Qt::LeftButton);
            else
                options->close();
            // The dialog's loop runs on: the closed window is deleted under the command.
            gone = QTest::qWaitFor([&] { return options.isNull(); }, 5000);
            return std::optional<QString>(QStringLiteral("/chosen/while/closing.ico"));
        });
        QTest::mouseClick(options->cmdButton[1], Qt::LeftButton);
        basDialogs::SetFileDialogPresenter(std::move(previous));
        QVERIFY(gone);
        QCOMPARE(setting("Icon"), QStringLiteral("/kept/icon.ico"));
        QVERIFY(m_boxes.titles().isEmpty());
    }

    void keys_runTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("space") << int(Qt::Key_Space);
    }

    void keys_runTheFocusedButton()
    {
        QFETCH(int, key);
        frmOptions *options = open();
        options->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(options));
        options->cmdButton[0]->setFocus();
        QTest::keyClick(options->cmdButton[0], Qt::Key(key));
        QTRY_VERIFY(options->isUnloaded());
        QCOMPARE(setting("Caption"), App);
    }

    void refusedTrayIcon_notAddedAgain_updateReportsAgain()
    {
        // The icon of the hub went away behind its back: it still counts as shown.
        platform::NOTIFYICONDATA record = BasTray::TrayData();
        QVERIFY(platform::Shell_NotifyIcon(platform::NIM_DELETE, record));
        QVERIFY(m_hub->IconShown());
        frmOptions *options = open();
        QTest::mouseClick(options->cmdButton[0], Qt::LeftButton);
        QCOMPARE(platform::NotifyIconCount(), 0);
        QCOMPARE(m_boxes.titles().size(), 1);
        QCOMPARE(m_boxes[0].prompt, QStringLiteral("Unable to add icon to system tray!"));
    }

    void hubUnload_closesTheWindow()
    {
        const QPointer<frmOptions> options(open());
        m_hub->mnuExit_Click();
        QVERIFY(options.isNull() || options->isUnloaded());
    }
};

TARVEL_ENGINE_TEST_MAIN(tst_Options, "")
#include "tst_options.moc"
