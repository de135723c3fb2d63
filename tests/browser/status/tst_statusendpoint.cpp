// The browser's end of the protocol in this process: each command as the status window receives it,
// the answers as a launcher window of this process receives them.
#include "tests/support/BoxRecorder.h"
#include "tests/support/BrowserProgramValues.h"
#include "tests/support/ClosedPort.h"
#include "tests/support/EngineTestMain.h"
#include "tests/support/LoadedForms.h"
#include "tests/support/SettingsReset.h"
#include "tests/support/SitesFile.h"
#include "tests/support/WireClient.h"

#include "browser/base/basExplorer.h"
#include "browser/base/modStuff.h"
#include "browser/pages/frmTarvelBrowser.h"
#include "browser/shell/Main.h"
#include "browser/shell/frmBrowser.h"
#include "browser/status/StatusEndpoint.h"
#include "browser/status/frmStatus.h"

#include "common/commandbars/CommandBar.h"
#include "common/commandbars/CommandBars.h"
#include "common/gui/StatusForm.h"
#include "common/platform/store/Settings.h"
#include "common/platform/windows/StatusWindow.h"
#include "common/platform/windows/UnixSocket.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"
#include "common/protocol/ProtocolMessage.h"
#include "common/protocol/ProtocolText.h"
#include "common/webbrowser/WebProfile.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>
#include <sys/stat.h>

using namespace browser;

// Drives the browser's status window with the same messages a launcher sends. Before each test,
// init clears settings, records message boxes afresh and runs Main(). When a test calls
// startLauncher, the browser's answers are collected in m_answers, in the order they arrive.
class tst_StatusEndpoint : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole run. It sets up the home site and the message log folder that every
    // test shares.
    void initTestCase();
    void init();
    void cleanup();
    void registeredMessage_isLoggedAndAnswered_data();
    void registeredMessage_isLoggedAndAnswered();
    void close_takesTheStatusWindowAway();
    void unlistedCopyData_addsTwoLines();
    void missingPiece_reportsErrorInGotData_andOpensNothing_data();
    void missingPiece_reportsErrorInGotData_andOpensNothing();
    void notAWebAddress_opensNothing_data();
    void notAWebAddress_opensNothing();
    void caption_titlesANewFrame_andIconOnlyFromAnExistingFile();
    void openPage_usesOneDefaultPageWindow();
    void toggleTwice_restoresTheToolbar_answers400And401();
    void toggleWithoutLauncher_stillFlips_andReportsResponseFailure();
    void restoreWithoutFrame_opensTheHomePage();
    void frameMadeAhead_servesTheFirstCommand_data();
    void frameMadeAhead_servesTheFirstCommand();
    void exitOverTheWire_isAnsweredBeforeTheBrowserEnds();
    void messageList_keepsABoundedTail_data();
    void messageList_keepsABoundedTail();
    void endpointThatCannotListen_saysWhereAndWhy_andTheBrowserEnds_data();
    void endpointThatCannotListen_saysWhereAndWhy_andTheBrowserEnds();
    void unreadableSettings_areToldOnceThroughMsgBox();

private:
    // Sends a copy-data command to the browser's status window, as the launcher does.
    void send(int code, const QString &text)
    {
        // The record is built before the call and lives until send returns, so its lParam stays
        // valid for the whole SendMessage.
        const protocol::CopyDataRecord record(text);
        // The window is looked up by its title on each send. A status window made anew by Main()
        // in init is therefore found without keeping a handle.
        platform::SendMessage(platform::FindWindow(protocol::BrowserStatusTitle), platform::WM_COPYDATA, code,
                              record.lParam());
    }
    // Sends a registered protocol message with the code as wParam and 0 as lParam, so no text goes
    // with it.
    void sendRegistered(int code)
    {
        platform::SendMessage(platform::FindWindow(protocol::BrowserStatusTitle), protocol::GetProtocolMessageId(),
                              code, 0);
    }
    // Reads the current status form's list from top to bottom. It needs frmStatus::Current() to be
    // non-null, so it cannot be used after a Close.
    QStringList lines() const
    {
        QStringList list;
        for (int i = 0; i < frmStatus::Current()->listMessages->count(); ++i)
            list << frmStatus::Current()->listMessages->item(i)->text();
        return list;
    }
    // The launcher's status window, recording the registered codes it receives.
    void startLauncher()
    {
        // The browser answers this window. Tests that never call startLauncher have no launcher,
        // and toggleWithoutLauncher relies on that to get a response failure.
        m_launcher = std::make_unique<platform::StatusWindow>(
            protocol::LauncherStatusTitle,
            [this](platform::StatusWindow &, platform::UINT message, platform::WPARAM wParam, platform::LPARAM) {
                // Only the registered protocol message is recorded, and its wParam is the answer
                // code. Any other message returns 0 and is dropped.
                if (message == protocol::GetProtocolMessageId())
                    m_answers << int(wParam);
                return platform::LRESULT(0);
            });
    }
    // Returns the bar at Item(2) of the frame's CommandBars, the one the toggle tests watch.
    // basExplorer::FrameRef must already exist.
    commandbars::CommandBar *standardToolbar() const { return basExplorer::FrameRef->CommandBars->Item(2); }

    // A temporary folder kept for the whole run: the home site, the message log and the caption
    // test's icon all live here.
    QTemporaryDir m_folder;
    // Set once by initTestCase. Tests append page names to it, for example m_home + "tqchar.asp".
    QString m_home;
    // Made anew in init, so each test sees only the boxes it raised itself.
    std::unique_ptr<BoxRecorder> m_boxes;
    std::unique_ptr<platform::StatusWindow> m_launcher;
    QList<int> m_answers;
};

void tst_StatusEndpoint::initTestCase()
{
    // An empty address means the site could not be set up, and the failed check then stops every
    // test.
    m_home = useUnreachableGameSite(m_folder.path());
    QVERIFY(!m_home.isEmpty());
    // Set once. Several tests compare the log file's size before and after a call to prove
    // something was logged.
    modStuff::SetMessageLogFolder(m_folder.path());
}

void tst_StatusEndpoint::init()
{
    // Settings and any stored settings problems are cleared before Main, so each test starts from
    // a blank state.
    RemoveAllSettings();
    platform::ResetSettingsProblems();
    // Program values are reset to "-wait" each time, so Main sees the same values in every test.
    ResetProgramValues(QStringLiteral("-wait"));
    m_boxes = std::make_unique<BoxRecorder>();
    m_answers.clear();
    // Main must leave a status form whose endpoint is hooked; otherwise the sends in the test
    // would find no window.
    Main();
    QVERIFY(frmStatus::Current());
    QVERIFY(frmStatus::Current()->endpoint()->IsHooked());
}

void tst_StatusEndpoint::cleanup()
{
    // Forms are unloaded before the recorder is reset, so a box raised while unloading still has a
    // recorder.
    UnloadAllForms();
    m_launcher.reset();
    m_boxes.reset();
}

void tst_StatusEndpoint::registeredMessage_isLoggedAndAnswered_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("answer");

    // Code 55 and an unlisted code such as 7 both log "Value : n" and are answered with 11. Only
    // 100 is echoed back as 100 and logged in its own form.
    QTest::newRow("heartbeat") << 55 << "Message recieved! Value : 55" << 11;
    QTest::newRow("echo") << 100 << "Message recieved! (100) : xy" << 100;
    QTest::newRow("anything else") << 7 << "Message recieved! Value : 7" << 11;
}

void tst_StatusEndpoint::registeredMessage_isLoggedAndAnswered()
{
    QFETCH(int, code);
    QFETCH(QString, line);
    QFETCH(int, answer);
    startLauncher();
    // One registered message must give exactly one log line, exactly one answer and no box.
    sendRegistered(code);
    QCOMPARE(lines(), QStringList {line});
    QCOMPARE(m_answers, QList<int> {answer});
    QVERIFY(m_boxes->isEmpty());
}

void tst_StatusEndpoint::close_takesTheStatusWindowAway()
{
    startLauncher();
    // Close is not answered, and the status form is gone as soon as SendMessage returns.
    sendRegistered(protocol::MessageCode::Close);
    QVERIFY(!frmStatus::Current());
    QVERIFY(m_answers.isEmpty());
    // The platform window goes away only later, so its absence is polled.
    QTRY_VERIFY(platform::FindWindow(protocol::BrowserStatusTitle).isNull());
}

void tst_StatusEndpoint::unlistedCopyData_addsTwoLines()
{
    // Code 77 is not a listed copy-data code. It gives a header line with nothing after the colon,
    // then the text trimmed: "  some text  " becomes "some text".
    send(77, QStringLiteral("  some text  "));
    QCOMPARE(lines(), (QStringList {"Data recieved! (77) : ", "some text"}));
}

void tst_StatusEndpoint::missingPiece_reportsErrorInGotData_andOpensNothing_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("caption and icon") << protocol::CopyDataCode::CaptionAndIcon;
    QTest::newRow("open page") << protocol::CopyDataCode::OpenPage;
}

void tst_StatusEndpoint::missingPiece_reportsErrorInGotData_andOpensNothing()
{
    QFETCH(int, code);
    // The text has no ';', so neither command gets its second piece. Both rows expect a single
    // "Error in GotData" box.
    send(code, QStringLiteral("http://127.0.0.1:9/tqchar.asp"));
    QCOMPARE(m_boxes->titles(), QStringList {"Error in GotData"});
    // Only the start of the prompt is checked.
    QVERIFY((*m_boxes)[0].prompt.startsWith("Err - 9"));
    // Only frmStatus is still loaded, so nothing was opened.
    QCOMPARE(LoadedFormNames(), QStringList {"frmStatus"});
}

void tst_StatusEndpoint::notAWebAddress_opensNothing_data()
{
    QTest::addColumn<QString>("text");
    // The rows use a file scheme, a script scheme and no scheme at all. Each still carries the
    // ';', so only the address part is at fault.
    QTest::newRow("file") << "file:///etc/passwd;name=a";
    QTest::newRow("script") << "javascript:alert(1);";
    QTest::newRow("no scheme") << "/etc/passwd;";
}

void tst_StatusEndpoint::notAWebAddress_opensNothing()
{
    QFETCH(QString, text);
    startLauncher();
    send(protocol::CopyDataCode::OpenPage, text);
    QCOMPARE(m_boxes->titles(), QStringList {"Error in GotData"});
    QCOMPARE(LoadedFormNames(), QStringList {"frmStatus"});
    // It goes on answering.
    sendRegistered(protocol::MessageCode::Heartbeat);
    QCOMPARE(m_answers, QList<int> {protocol::MessageCode::Acknowledge});
}

void tst_StatusEndpoint::caption_titlesANewFrame_andIconOnlyFromAnExistingFile()
{
    // A real 16x16 green PNG is written so that the window icon can be checked by the colour of
    // one pixel.
    const QString icon = m_folder.filePath(QStringLiteral("green.png"));
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    QVERIFY(picture.save(icon));

    // The text has the form "caption;icon path". This first send makes the frame, shows it and
    // sets both globals.
    send(protocol::CopyDataCode::CaptionAndIcon, QStringLiteral("Hero's Explorer;") + icon);
    QVERIFY(basExplorer::FrameRef);
    QVERIFY(basExplorer::FrameRef->isVisible());
    QCOMPARE(basExplorer::FrameRef->windowTitle(), QStringLiteral("Hero's Explorer"));
    QCOMPARE(basExplorer::CaptionText, QStringLiteral("Hero's Explorer"));
    QCOMPARE(basExplorer::IconPath, icon);
    // The centre pixel (8,8) of a 16-pixel render shows that the file's image became the window
    // icon.
    QCOMPARE(basExplorer::FrameRef->windowIcon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::green));

    // A missing file and an empty path leave the icon and clear IconPath.
    send(protocol::CopyDataCode::CaptionAndIcon, QStringLiteral("Second;") + m_folder.filePath("missing.ico"));
    QCOMPARE(basExplorer::FrameRef->windowTitle(), QStringLiteral("Second"));
    QVERIFY(basExplorer::IconPath.isEmpty());
    // The pixel is still green, so the earlier icon was kept.
    QCOMPARE(basExplorer::FrameRef->windowIcon().pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::green));
    // Nothing follows the ';' here.
    send(protocol::CopyDataCode::CaptionAndIcon, QStringLiteral("Third;"));
    QVERIFY(basExplorer::IconPath.isEmpty());
    // All three sends reused one frame, and no box was raised.
    QCOMPARE(LoadedFormNames(), (QStringList {"frmStatus", "frmBrowser"}));
    QVERIFY(m_boxes->isEmpty());
}

void tst_StatusEndpoint::openPage_usesOneDefaultPageWindow()
{
    const QString address = m_home + QStringLiteral("tqchar.asp");
    // Everything after the first ';' becomes the post data as it stands, including '&' and '+'.
    send(protocol::CopyDataCode::OpenPage, address + QStringLiteral(";name=Hero&password=a+b&Browser=QMB"));
    QCOMPARE(LoadedFormNames(), (QStringList {"frmStatus", "frmBrowser", "frmTarvelBrowser"}));
    // Forms() lists forms in the order they were loaded, so the last one is the new page window.
    auto *page = qobject_cast<frmTarvelBrowser *>(gui::Form::Forms().last());
    QVERIFY(page->isVisible());
    // Tag reaches the address only once navigation has started, so it is polled.
    QTRY_COMPARE(page->Tag, address);
    QCOMPARE(page->LastPostData, QByteArray("name=Hero&password=a+b&Browser=QMB"));
    QCOMPARE(page->LastFlags, 14);

    // A second OpenPage reuses the same page window: there are still three forms, and the new post
    // data reaches `page`.
    send(protocol::CopyDataCode::OpenPage, address + QStringLiteral(";name=Other"));
    QCOMPARE(LoadedFormNames().size(), 3);
    QTRY_COMPARE(page->LastPostData, QByteArray("name=Other"));
    QVERIFY(m_boxes->isEmpty());
}

void tst_StatusEndpoint::toggleTwice_restoresTheToolbar_answers400And401()
{
    startLauncher();
    // The first toggle makes the frame, whose toolbar shows: it hides it.
    send(protocol::CopyDataCode::ToggleToolbar, protocol::ToggleToolbarText);
    QVERIFY(basExplorer::FrameRef);
    QVERIFY(!standardToolbar()->Visible());
    // The second toggle shows the toolbar again.
    send(protocol::CopyDataCode::ToggleToolbar, protocol::ToggleToolbarText);
    QVERIFY(standardToolbar()->Visible());
    // Each toggle is answered, hidden first and then shown.
    QCOMPARE(m_answers, (QList<int> {protocol::MessageCode::ToolbarHidden, protocol::MessageCode::ToolbarShown}));
    QVERIFY(m_boxes->isEmpty());
}

void tst_StatusEndpoint::toggleWithoutLauncher_stillFlips_andReportsResponseFailure()
{
    // The frame is loaded directly and no launcher exists, so the toggle's answer has nowhere to
    // go.
    frmBrowser::Load();
    // The starting state is read rather than assumed, so the check holds either way.
    const bool before = standardToolbar()->Visible();
    send(protocol::CopyDataCode::ToggleToolbar, protocol::ToggleToolbarText);
    QCOMPARE(standardToolbar()->Visible(), !before);
    // The undelivered answer raises one box with style 64 and is also written to the message log.
    QCOMPARE(m_boxes->titles(), QStringList {"Response message failure..."});
    QCOMPARE((*m_boxes)[0].style, 64);
    QVERIFY(QFile(modStuff::MessageLogPath()).size() > 0);
}

void tst_StatusEndpoint::restoreWithoutFrame_opensTheHomePage()
{
    // With no frame loaded, Restore makes the frame and a page window and opens the home address.
    send(protocol::CopyDataCode::Restore, protocol::RestoreText);
    QCOMPARE(LoadedFormNames(), (QStringList {"frmStatus", "frmBrowser", "frmTarvelBrowser"}));
    auto *page = qobject_cast<frmTarvelBrowser *>(gui::Form::Forms().last());
    QTRY_COMPARE(page->Tag, m_home);
}

// A browser started ahead has its frame and first page window made, unseen: the first command that
// needs them shows that frame and navigates that page window, and makes no other.
void tst_StatusEndpoint::frameMadeAhead_servesTheFirstCommand_data()
{
    QTest::addColumn<bool>("login");
    QTest::newRow("caption, then a page with a post, as a login") << true;
    QTest::newRow("restore") << false;
}

void tst_StatusEndpoint::frameMadeAhead_servesTheFirstCommand()
{
    QFETCH(bool, login);
    // This makes the frame and the page window without showing them and without setting FrameRef.
    frmBrowser::PrepareAhead();
    // This snapshot is later compared as a whole, so any extra form or replaced form fails the
    // test.
    const QList<gui::Form *> made = gui::Form::Forms();
    QCOMPARE(LoadedFormNames(), (QStringList {"frmStatus", "frmBrowser", "frmTarvelBrowser"}));
    // QPointer reads as null if the form is deleted, instead of dangling.
    const QPointer<gui::Form> frame = made[1];
    const QPointer<frmTarvelBrowser> page = qobject_cast<frmTarvelBrowser *>(made[2]);
    QVERIFY(!basExplorer::FrameRef);
    QVERIFY(!frame->isVisible());
    // The native window may not exist yet; it must either be absent or hidden.
    QVERIFY(!frame->windowHandle() || !frame->windowHandle()->isVisible());

    // Login rows go to tqchar.asp with post data. The restore row goes to the home address with no
    // post data.
    const QString address = login ? m_home + QStringLiteral("tqchar.asp") : m_home;
    if (login) {
        send(protocol::CopyDataCode::CaptionAndIcon, QStringLiteral("Hero's Explorer;"));
        // The caption takes the prepared frame as FrameRef instead of making a new one.
        QCOMPARE(basExplorer::FrameRef.data(), frame.data());
        send(protocol::CopyDataCode::OpenPage, address + QStringLiteral(";name=Hero&Browser=QMB"));
    } else {
        send(protocol::CopyDataCode::Restore, protocol::RestoreText);
    }
    QCOMPARE(basExplorer::FrameRef.data(), frame.data());
    QVERIFY(frame->isVisible());
    QCOMPARE(gui::Form::Forms(), made);
    QVERIFY(page->isVisible());
    QTRY_COMPARE(page->Tag, address);
    QCOMPARE(page->LastPostData, login ? QByteArray("name=Hero&Browser=QMB") : QByteArray());
    QVERIFY(m_boxes->isEmpty());
}

// The launcher counts a message as taken only when it is answered: "Exit" is answered before the
// browser's windows go.
void tst_StatusEndpoint::exitOverTheWire_isAnsweredBeforeTheBrowserEnds()
{
    // A raw wire client is used instead of send(), so the reply frame itself can be checked.
    const QByteArray text = protocol::EncodeCopyDataText(protocol::ExitText);
    wire::Client launcher;
    QVERIFY(launcher.connectTo(platform::WindowEndpointPath(protocol::BrowserStatusTitle)));
    // The header gives the message, the code, the kind and the payload size, and the encoded text
    // follows. The size must equal text.size().
    QVERIFY(launcher.write(
        wire::header(platform::WM_COPYDATA, protocol::CopyDataCode::Exit, protocol::CopyDataKind, quint32(text.size()))
        + text));
    // The client waits up to 3000 ms for the connection to end. A reply equal to
    // EncodeFrameReply(0) means the answer left before the browser closed.
    QCOMPARE(launcher.waitForEnd(3000).reply, platform::EncodeFrameReply(0));
    QVERIFY(!frmStatus::Current());
    // Afterwards no form of the browser is left.
    QVERIFY(gui::Form::Forms().isEmpty());
}

void tst_StatusEndpoint::messageList_keepsABoundedTail_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("kept");
    // Each message adds its "Data recieved!" line and its text.
    QTest::newRow("400 short texts") << 400 << 10 << gui::StatusForm::MaxMessageLines;
    // 512*1024 UTF-16 characters are 1 MiB per text. Only 2 lines are kept, the last message's
    // header and its text.
    QTest::newRow("20 texts of 1 MiB") << 20 << 512 * 1024 << 2;
}

void tst_StatusEndpoint::messageList_keepsABoundedTail()
{
    QFETCH(int, count);
    QFETCH(int, length);
    QFETCH(int, kept);
    for (int i = 0; i < count; ++i) {
        QString text = QString::number(i);
        // Each text is its index padded with 'x' to exactly `length` characters. For example, i =
        // 399 with length 10 gives "399xxxxxxx".
        text += QString(length - text.size(), QLatin1Char('x'));
        send(77, text);
    }
    const QStringList list = lines();
    QCOMPARE(list.size(), kept);
    // The tail is what is kept: the last line belongs to the last message sent.
    QVERIFY(list.last().startsWith(QString::number(count - 1) + QLatin1Char('x')));
    QVERIFY(m_boxes->isEmpty());
}

void tst_StatusEndpoint::endpointThatCannotListen_saysWhereAndWhy_andTheBrowserEnds_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("why");
    QTest::newRow("a file at the endpoint") << "file"
                                            << "it is not a socket";
    QTest::newRow("windows folder open to others") << "folder"
                                                   << "it is open to others (mode 0755)";
}

void tst_StatusEndpoint::endpointThatCannotListen_saysWhereAndWhy_andTheBrowserEnds()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, why);
    // Main already ran in init, so its forms are unloaded and its boxes cleared; only the boxes of
    // this test's Main are counted.
    UnloadAllForms();
    m_boxes->clear();
    const QByteArray folder = QFile::encodeName(platform::WindowsFolder());
    const QByteArray path = platform::WindowEndpointPath(protocol::BrowserStatusTitle);
    // The file row puts an empty ordinary file at the socket path. The folder row opens the
    // windows folder to mode 0755.
    if (obstacle == QLatin1String("file")) {
        QFile file(QFile::decodeName(path));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(::chmod(folder.constData(), 0755) == 0);
    }
    // The log's size is taken before Main so that growth can be shown afterwards.
    const qint64 logged = QFileInfo(modStuff::MessageLogPath()).size();
    Main();
    ::chmod(folder.constData(), 0700);
    QFile::remove(QFile::decodeName(path));

    QVERIFY(!frmStatus::Current());
    QVERIFY(gui::Form::Forms().isEmpty());
    // Exactly one box, with style 16.
    QCOMPARE(m_boxes->titles(), QStringList {"Failed to Load"});
    QCOMPARE((*m_boxes)[0].style, 16);
    // The prompt must name both the path and the reason. QVERIFY2 prints the prompt if it does
    // not.
    QVERIFY2((*m_boxes)[0].prompt.contains(QFile::decodeName(path)), qPrintable((*m_boxes)[0].prompt));
    QVERIFY2((*m_boxes)[0].prompt.contains(why), qPrintable((*m_boxes)[0].prompt));
    // Through the browser's message routine: logged too.
    QVERIFY(QFileInfo(modStuff::MessageLogPath()).size() > logged);
}

// The start reads settings before the status window exists; the problem waits for the browser's
// message routine and is told once.
void tst_StatusEndpoint::unreadableSettings_areToldOnceThroughMsgBox()
{
    UnloadAllForms();
    // This clears the boxes from init's Main, so only this start's boxes are counted.
    m_boxes->clear();
    const QString file = platform::SettingsFilePath(basExplorer::BrowserApplication);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // A FIFO is made at the settings path: the file exists but is not a regular file.
    QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
    const qint64 logged = QFileInfo(modStuff::MessageLogPath()).size();
    // The start goes on despite the problem, so a status form exists.
    Main();
    QVERIFY(frmStatus::Current());
    QCOMPARE(m_boxes->titles(), QStringList {platform::SettingsProblemTitle});
    // Exactly one box, with style 48, and its prompt names the settings file.
    QCOMPARE((*m_boxes)[0].style, 48);
    QVERIFY((*m_boxes)[0].prompt.contains(file));
    QVERIFY(QFileInfo(modStuff::MessageLogPath()).size() > logged);
    // The FIFO was not replaced by a regular file.
    QVERIFY(!QFileInfo(file).isFile());
    QFile::remove(file);
}

TARVEL_ENGINE_TEST_MAIN(tst_StatusEndpoint, "tvb")

#include "tst_statusendpoint.moc"
