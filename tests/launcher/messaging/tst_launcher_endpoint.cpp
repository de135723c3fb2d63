// The launcher's message endpoint: its hub as one window, statusmsg as the game browser in another
// process.
#include "tests/support/BoxRecorder.h"
#include "tests/support/LoadedForms.h"
#include "tests/support/StatusMsgListener.h"
#include "tests/support/WireClient.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <cstring>

#include "common/gui/MessageBox.h"
#include "common/gui/StatusForm.h"
#include "common/platform/store/Settings.h"
#include "common/platform/windows/StatusWindow.h"
#include "common/platform/windows/UnixSocket.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"
#include "common/protocol/ProtocolHook.h"
#include "common/protocol/ProtocolMessage.h"
#include "common/protocol/ProtocolText.h"
#include "launcher/base/LauncherSettings.h"
#include "launcher/messaging/BrowserLink.h"
#include "launcher/shell/frmStatus.h"
#include <atomic>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using launcher::frmStatus;

namespace {

// Polls BrowserRunning every 10 ms for up to 5 seconds, with qWait keeping events flowing, because
// the listener process needs time to open its endpoint; returns false once the bound passes.
bool browserFound()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
        if (launcher::BrowserLink::BrowserRunning())
            return true;
        QTest::qWait(10);
    }
    return false;
}

// Sends from another program to the hub and runs the event loop until that program is done.
int sendFromOutside(const QStringList &arguments)
{
    QProcess sender;
    // The hub's title is always the first argument, ahead of the caller's options.
    sender.start(StatusMsgProgram, QStringList {protocol::LauncherStatusTitle} + arguments);
    sender.waitForStarted();
    QElapsedTimer clock;
    clock.start();
    // qWait is used instead of waitForFinished so that this thread keeps running its event loop,
    // which the hub on it needs in order to take the message the sender is waiting on.
    while (sender.state() != QProcess::NotRunning && clock.elapsed() < 10000)
        QTest::qWait(5);
    // Gives -1 when the sender crashed and its exit code otherwise; the tests expect 0 for a
    // completed send.
    return sender.exitStatus() == QProcess::NormalExit ? sender.exitCode() : -1;
}

} // namespace

class tst_LauncherEndpoint : public QObject
{
    Q_OBJECT

private:
    // Every message box shown during a test is recorded here, and init clears it so each test sees
    // only its own boxes.
    BoxRecorder m_boxes;
    // The hub whose link cleanup unhooks; it is left null by a test whose hub was not hooked
    // through its link.
    frmStatus *m_hub = nullptr;
    // Registered from the same name the protocol uses, so the first test can check that
    // GetProtocolMessageId agrees with it.
    const platform::UINT m_testMessage = platform::RegisterWindowMessage(protocol::TestMessageName);

    // Creates the hub, hooks its link so protocol messages reach it, and records it for cleanup.
    frmStatus *hookedHub()
    {
        m_hub = new frmStatus();
        m_hub->browserLink()->Hook();
        return m_hub;
    }

private slots:
    void init() { m_boxes.clear(); }

    void cleanup()
    {
        // Unhooks before the forms are unloaded, while m_hub still points at a loaded form.
        if (m_hub)
            m_hub->browserLink()->Unhook();
        UnloadAllForms();
        m_hub = nullptr;
    }

    void getProtocolMessageId_isTheRegisteredIdOfMsgTestMessage()
    {
        QCOMPARE(protocol::GetProtocolMessageId(), m_testMessage);
        // Besides matching the name, the id is pinned to the fixed value that the listener's
        // output also prints in a later test.
        QCOMPARE(protocol::GetProtocolMessageId(), platform::UINT(0xFF5A));
    }

    void skinnyMode_browserAnswers400ThenAnother401_checkMarkFollowsBeforeTheSendReturns()
    {
        frmStatus *hub = hookedHub();
        // With --answer 400=400,401 the listener replies to each 400 it gets with a 400 and then a
        // 401, and both replies come while the hub's click is still sending.
        StatusMsgListener browser(protocol::BrowserStatusTitle,
                                  {QStringLiteral("--answer"), QStringLiteral("400=400,401")});
        QVERIFY(browserFound());

        hub->mnuBrowserBar_Click();
        // Nothing has run since the click returned: the answer was handled inside the send.
        QVERIFY(hub->mnuBrowserBar->isChecked());
        // A second round clears the mark again, which shows the answers move the mark in both
        // directions.
        hub->mnuBrowserBar_Click();
        QVERIFY(!hub->mnuBrowserBar->isChecked());

        // QTRY is needed because another process writes these lines; each record reports 8 bytes
        // for the four-character text, two bytes per character.
        QTRY_COMPARE(browser.lines(), QStringList({QStringLiteral("copydata code=400 kind=100 bytes=8 text=Woot"),
                                                   QStringLiteral("copydata code=400 kind=100 bytes=8 text=Woot")}));
        QVERIFY(m_boxes.isEmpty());
    }

    void skinnyMode_withoutBrowser_doesNothingAndShowsNothing()
    {
        frmStatus *hub = hookedHub();
        hub->mnuBrowserBar_Click();
        // With no browser endpoint the click leaves the mark clear and, unlike SendBrowser, shows
        // no box.
        QVERIFY(!hub->mnuBrowserBar->isChecked());
        QVERIFY(m_boxes.isEmpty());
    }

    void copyDataTexts_landInListMessagesUnchanged_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("empty") << QString() << QStringList {};
        // These are characters that need two UTF-16 units each in a QString, and they must survive
        // the file, the wire and the list unchanged.
        QTest::newRow("surrogate pairs") << QString::fromUtf8("\xF0\x9F\x98\x80 Emberhold \xF0\x90\x8D\x88")
                                         << QStringList {};
        // QChar(0x4E2D) takes three bytes in UTF-8, so this row's file holds 300,000 bytes.
        QTest::newRow("100,000 characters") << QString(100000, QChar(0x4E2D)) << QStringList {};
        QTest::newRow("';' in each field") << QStringLiteral("Tarvel;Explorer;C:/a;b.ico") << QStringList {};
        QTest::newRow("blanks kept") << QStringLiteral("  Woot  ") << QStringList {};
        // --code and --kind set the record's code and data kind, and the list must still take the
        // text whatever those are.
        QTest::newRow("any code, any data kind") << QStringLiteral("x")
                                                 << QStringList {QStringLiteral("--code"), QStringLiteral("999"),
                                                                 QStringLiteral("--kind"), QStringLiteral("7")};
    }

    void copyDataTexts_landInListMessagesUnchanged()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, options);
        frmStatus *hub = hookedHub();
        QTemporaryFile file;
        QVERIFY(file.open());
        // The text reaches statusmsg through a UTF-8 file, so that empty text and edge blanks
        // arrive exactly as written, with no command-line handling in between.
        file.write(text.toUtf8());
        file.close();
        // Exit code 0 means statusmsg completed the send, and exactly one list line must follow
        // from each send.
        QCOMPARE(sendFromOutside(QStringList {QStringLiteral("--text-file"), file.fileName()} + options), 0);
        QCOMPARE(hub->browserLink()->listMessages->count(), 1);
        QCOMPARE(hub->browserLink()->listMessages->item(0)->text(), text);
    }

    void heartbeat_withBrowser_answersOnceAndRestartsTheTimer()
    {
        frmStatus *hub = hookedHub();
        // With --answer 55=11 the listener answers each 55 with an 11.
        StatusMsgListener browser(protocol::BrowserStatusTitle, {QStringLiteral("--answer"), QStringLiteral("55=11")});
        QVERIFY(browserFound());
        // The heartbeat timer is still stopped after the hook, so any activity afterwards can only
        // come from the 55.
        QVERIFY(!hub->browserLink()->tmLastHeartbeat->isActive());

        // A 55 from outside makes the hub forward one 55 to the browser and restart
        // tmLastHeartbeat.
        QCOMPARE(sendFromOutside({QStringLiteral("--code"), QStringLiteral("55")}), 0);
        QVERIFY(hub->browserLink()->tmLastHeartbeat->isActive());
        QCOMPARE(hub->browserLink()->tmLastHeartbeat->interval(), 3000);
        // More than 2000 of the 3000 ms remain, so this send is what started the timer.
        QVERIFY(hub->browserLink()->tmLastHeartbeat->remainingTime() > 2000);
        QTest::qWait(300); // the browser's 11 is ignored: no second 55 follows
        QCOMPARE(browser.lines(),
                 QStringList {QStringLiteral("registered message=0xFF5A name=MSG_TESTMESSAGE code=55 lparam=0")});
        QVERIFY(m_boxes.isEmpty());
    }

    void heartbeat_withoutBrowser_leavesTheTimerAlone()
    {
        frmStatus *hub = hookedHub();
        // The timer runs for 1200 ms before the send, so about 1800 ms of 3000 remain; a restart
        // would put it back near 3000, above the 2000 checked below.
        hub->browserLink()->tmLastHeartbeat->start();
        QTest::qWait(1200);
        QCOMPARE(sendFromOutside({QStringLiteral("--code"), QStringLiteral("55")}), 0);
        QVERIFY(hub->browserLink()->tmLastHeartbeat->isActive());
        QVERIFY(hub->browserLink()->tmLastHeartbeat->remainingTime() < 2000); // not restarted
        QVERIFY(m_boxes.isEmpty());
    }

    void otherMessages_reachThePreviousProcedure_protocolMessagesDoNot()
    {
        // This hub is neither hooked through its link nor kept in m_hub, so cleanup calls no
        // Unhook; the hook here is a separate ProtocolHook on a window the test owns.
        frmStatus *hub = new frmStatus();
        m_hub = nullptr;
        QList<platform::UINT> previous;
        platform::StatusWindow window(
            QStringLiteral("Hooked Bar"),
            [&previous](platform::StatusWindow &, platform::UINT message, platform::WPARAM, platform::LPARAM) {
                previous << message;
                return platform::LRESULT(42);
            });
        protocol::ProtocolHook hook;
        hook.HookStatusWindow(window, *hub->browserLink());
        const protocol::CopyDataRecord record(QStringLiteral("text"));
        const platform::UINT other = platform::RegisterWindowMessage(QStringLiteral("OTHER_MESSAGE"));

        // A mouse move and a registered message of another name fall through, while the protocol
        // message and WM_COPYDATA are taken for the hub and return 0.
        QCOMPARE(window.Dispatch(platform::WM_MOUSEMOVE, 0, 517), platform::LRESULT(42));
        QCOMPARE(window.Dispatch(other, 400, 0), platform::LRESULT(42));
        QCOMPARE(window.Dispatch(m_testMessage, 400, 0), platform::LRESULT(0));
        QCOMPARE(window.Dispatch(platform::WM_COPYDATA, 5, record.lParam()), platform::LRESULT(0));
        hook.UnhookStatusWindow();

        QCOMPARE(previous, (QList<platform::UINT> {platform::WM_MOUSEMOVE, other}));
        // The 400 that went through the hook set the mark.
        QVERIFY(hub->mnuBrowserBar->isChecked());
        QCOMPARE(hub->browserLink()->listMessages->count(), 1);
        // After the unhook everything reaches the window's own procedure again.
        window.Dispatch(m_testMessage, 401, 0);
        QCOMPARE(previous.size(), 3);
        // The 401 went to the window's own procedure, so the mark the hook set stays as it was.
        QVERIFY(hub->mnuBrowserBar->isChecked());
    }

    void beforeTheHookAndAfterTheUnhook_protocolMessagesAreIgnored()
    {
        m_hub = new frmStatus();
        // Each call runs two separate statusmsg processes: one sends code 400 and the other one
        // text line.
        const auto sendBoth = [] {
            sendFromOutside({QStringLiteral("--code"), QStringLiteral("400")});
            sendFromOutside({QStringLiteral("--text"), QStringLiteral("line")});
        };
        sendBoth();
        // Before Hook, nothing reaches the hub: the mark is clear and the list is empty.
        QVERIFY(!m_hub->mnuBrowserBar->isChecked());
        QCOMPARE(m_hub->browserLink()->listMessages->count(), 0);

        m_hub->browserLink()->Hook();
        m_hub->browserLink()->Hook(); // a second hook changes nothing
        sendBoth();
        QVERIFY(m_hub->mnuBrowserBar->isChecked());
        // One line, not two: the second Hook did not make the text arrive twice.
        QCOMPARE(m_hub->browserLink()->listMessages->count(), 1);

        m_hub->browserLink()->Unhook();
        // Cleared by hand, so the check below shows that a 400 sent after Unhook leaves the mark
        // unset.
        m_hub->mnuBrowserBar->setChecked(false);
        sendBoth();
        QVERIFY(!m_hub->mnuBrowserBar->isChecked());
        // Still one line: the text sent after Unhook was not added.
        QCOMPARE(m_hub->browserLink()->listMessages->count(), 1);
    }

    void hungBrowser_sendReturnsAfterTheBound_withTheMissingPeerBox()
    {
        frmStatus *hub = hookedHub();
        // A socket at the browser's endpoint that takes connections and never answers.
        const platform::SocketHandle hung = wire::listenAt(platform::WindowEndpointPath(protocol::BrowserStatusTitle));
        // A listening socket that never replies is enough for BrowserRunning to report a browser.
        QVERIFY(launcher::BrowserLink::BrowserRunning());
        QElapsedTimer clock;
        clock.start();
        hub->mnuBrowserBar_Click();
        const qint64 elapsed = clock.elapsed();
        // The send gives up after about five seconds; the window from 4900 to 6500 ms allows some
        // timing slack on both sides.
        QVERIFY2(elapsed >= 4900 && elapsed < 6500, qPrintable(QString::number(elapsed)));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Send message failure..."));
        // The title and style are the same as for a send with no browser at all, so a hung browser
        // is reported as a missing one.
        QCOMPARE(m_boxes[0].style, 64);
        QCOMPARE(m_boxes[0].prompt, QStringLiteral("The target windows could not be found. Make sure you have the "
                                                   "client window running and try again."));
        QVERIFY(!hub->mnuBrowserBar->isChecked());
    }

    // A browser that takes the message and closes without an answer did not take it: as with a
    // browser that is gone, the user is told.
    void browserClosingWithoutAnAnswer_getsTheMissingPeerBox()
    {
        frmStatus *hub = hookedHub();
        const platform::SocketHandle listener = wire::listenAt(
            platform::WindowEndpointPath(protocol::BrowserStatusTitle));
        // Counts the connections that delivered bytes; the thread stops after the first one or
        // after 10 seconds.
        std::atomic<int> framesTaken {0};
        std::thread browser([&listener, &framesTaken] {
            // Takes connections for a while; each one that brings bytes is closed unanswered.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (framesTaken == 0 && std::chrono::steady_clock::now() < until) {
                // Polls for 100 ms at a time, so the loop checks its stop conditions often, and
                // goes round again when no connection is waiting.
                pollfd ready {listener.fd(), POLLIN, 0};
                if (::poll(&ready, 1, 100) != 1)
                    continue;
                const platform::SocketHandle connection(::accept(listener.fd(), nullptr, nullptr));
                char bytes[64];
                if (::recv(connection.fd(), bytes, sizeof bytes, 0) > 0)
                    ++framesTaken;
            }
        });
        // Runs on this thread while the other thread takes the frame; join waits for that thread
        // to end before the count is read.
        hub->browserLink()->SendBrowser(QStringLiteral("Tarvel;"), protocol::CopyDataCode::CaptionAndIcon);
        browser.join();
        // Exactly one frame arrived, so SendBrowser made a single attempt and did not retry after
        // the close.
        QCOMPARE(int(framesTaken), 1);
        QCOMPARE(m_boxes.titles(), QStringList {protocol::SendFailureTitle});
        QCOMPARE(m_boxes[0].style, 64);
        QCOMPARE(m_boxes[0].prompt, protocol::TargetMissingText);
    }

    // A login while the browser hangs: both of its messages are reported as not delivered, and
    // when the browser goes on it acts on neither (nothing opens a game the user was told failed).
    void hungBrowserDuringALogin_twoBoxes_andNothingArrivesWhenItWakes()
    {
        frmStatus *hub = hookedHub();
        StatusMsgListener browser(protocol::BrowserStatusTitle);
        QVERIFY(browserFound());
        const pid_t stopped = pid_t(browser.process().processId());
        // SIGSTOP freezes the listener process: its endpoint stays in place, but it cannot answer
        // until SIGCONT.
        QVERIFY(::kill(stopped, SIGSTOP) == 0);
        hub->browserLink()->SendBrowser(QStringLiteral("Tarvel;"), protocol::CopyDataCode::CaptionAndIcon);
        hub->browserLink()->SendBrowser(QStringLiteral("http://127.0.0.1:9/tqchar.asp;name=a&password=b"),
                                        protocol::CopyDataCode::OpenPage);
        QVERIFY(::kill(stopped, SIGCONT) == 0);
        // Each of the two sends failed on its own and showed its own box, and SIGCONT came only
        // after both had returned.
        QCOMPARE(m_boxes.titles(), (QStringList {protocol::SendFailureTitle, protocol::SendFailureTitle}));
        // Gives the resumed listener 1.5 seconds to act on anything still queued; its output must
        // stay empty.
        QTest::qWait(1500);
        QCOMPARE(browser.lines(), QStringList());
    }

    // The hub's window cannot listen: the launcher says where and why, and ends.
    void endpointThatCannotListen_saysWhereAndWhy_andTheHubEnds_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("why");
        QTest::newRow("a file at the endpoint") << "file"
                                                << "it is not a socket";
        QTest::newRow("windows folder open to others") << "folder"
                                                       << "it is open to others (mode 0755)";
    }

    void endpointThatCannotListen_saysWhereAndWhy_andTheHubEnds()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, why);
        const QByteArray folder = QFile::encodeName(platform::WindowsFolder());
        const QByteArray path = platform::WindowEndpointPath(protocol::LauncherStatusTitle);
        if (obstacle == QLatin1String("file")) {
            QFile file(QFile::decodeName(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else {
            // Mode 0755 lets others read and enter the folder, and the second row expects the hub
            // to refuse an endpoint in such a folder.
            QVERIFY(::chmod(folder.constData(), 0755) == 0);
        }
        auto *hub = new frmStatus();
        // Form_Load opens the hub's endpoint; with the obstacle in place, it shows the box and the
        // hub ends.
        hub->Form_Load();
        ::chmod(folder.constData(), 0700);
        QFile::remove(QFile::decodeName(path));

        // No form is left loaded, which shows the hub ended after the failure.
        QVERIFY(gui::Form::Forms().isEmpty());
        QCOMPARE(m_boxes.titles(), QStringList {QStringLiteral("Failed to Load")});
        QCOMPARE(m_boxes[0].style, 16);
        QVERIFY2(m_boxes[0].prompt.contains(QFile::decodeName(path)), qPrintable(m_boxes[0].prompt));
        QVERIFY2(m_boxes[0].prompt.contains(why), qPrintable(m_boxes[0].prompt));
    }

    // A settings file that cannot be read is told once, in the launcher's own box, and left alone.
    void unreadableSettings_areToldOnceInTheLaunchersBox()
    {
        // A FIFO at the settings path exists but is not a regular file, and the check near the end
        // confirms it is still there unchanged.
        const QString file = platform::SettingsFilePath(launcher::LauncherSettings::Application);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
        hookedHub();
        // Caption reads this text even though the settings file cannot be read.
        QCOMPARE(launcher::LauncherSettings::Caption.read(), QStringLiteral("Tarvel Explorer Standard"));
        launcher::LauncherSettings::Loading.write(QStringLiteral("1"));
        launcher::LauncherSettings::Loading.write(QStringLiteral("0"));
        // Two writes and a read all meet the unreadable file, yet only one box is shown, and the
        // read returns the value written last.
        QCOMPARE(launcher::LauncherSettings::Loading.read(), QStringLiteral("0"));
        QCOMPARE(m_boxes.titles(), QStringList {platform::SettingsProblemTitle});
        QCOMPARE(m_boxes[0].style, 48);
        QVERIFY(m_boxes[0].prompt.contains(file));
        QFileInfo still(file);
        // The launcher did not replace the FIFO with a settings file.
        QVERIFY(!still.isFile() && still.exists());
        QFile::remove(file);
        // Resets the told-once state, so a later test that meets a settings problem shows its own
        // box.
        platform::ResetSettingsProblems();
    }

    // The list records what arrives; it keeps the latest lines only.
    void listMessages_keepsABoundedTail_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("kept");
        // With short lines, MaxMessageLines alone decides how many lines are kept.
        QTest::newRow("600 short lines") << 600 << 10 << gui::StatusForm::MaxMessageLines;
        // Each text is 512 Ki characters, 1 MiB at two bytes per character; only 2 of the 30 are
        // kept, so a size bound applies as well as the line count.
        QTest::newRow("30 texts of 1 MiB") << 30 << 512 * 1024 << 2;
    }

    void listMessages_keepsABoundedTail()
    {
        QFETCH(int, count);
        QFETCH(int, length);
        QFETCH(int, kept);
        frmStatus *hub = hookedHub();
        for (int i = 0; i < count; ++i) {
            QString text = QString::number(i);
            // Each text starts with its index and is padded with x to exactly length characters;
            // for example, i=7 with length 10 gives "7xxxxxxxxx".
            text += QString(length - text.size(), QLatin1Char('x'));
            const protocol::CopyDataRecord record(text);
            // GotData is called directly with code 12 and no socket in between, so only the list's
            // own limit is under test.
            hub->browserLink()->GotData(12, record.lParam());
        }
        QListWidget *list = hub->browserLink()->listMessages;
        QCOMPARE(list->count(), kept);
        // The last item is the newest text, and the first is the oldest one kept, at index
        // count−kept: for the 1 MiB row that is 30−2=28, so "28x…" comes first and "29x…" last.
        QVERIFY(list->item(kept - 1)->text().startsWith(QString::number(count - 1) + QLatin1Char('x')));
        QVERIFY(list->item(0)->text().startsWith(QString::number(count - kept) + QLatin1Char('x')));
        QVERIFY(m_boxes.isEmpty());
    }

    void sendBrowser_withoutBrowser_showsTheBoxAndSendsNothing()
    {
        frmStatus *hub = hookedHub();
        hub->browserLink()->SendBrowser(QStringLiteral("Tarvel;"), protocol::CopyDataCode::CaptionAndIcon);
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Send message failure..."));
        QCOMPARE(m_boxes[0].style, 64);
    }

    void sendBrowser_emptyText_sendsByteCount0()
    {
        frmStatus *hub = hookedHub();
        StatusMsgListener browser(protocol::BrowserStatusTitle);
        QVERIFY(browserFound());
        // A null QString is still sent, as a record of zero bytes, and not skipped.
        hub->browserLink()->SendBrowser(QString(), protocol::CopyDataCode::OpenPage);
        QTRY_COMPARE(browser.lines(), QStringList {QStringLiteral("copydata code=12 kind=100 bytes=0 text=")});
        QVERIFY(m_boxes.isEmpty());
    }

    void addToList_failing_showsZnt2100AndDropsTheText()
    {
        frmStatus *hub = hookedHub();
        // The list is taken away for the call so that AddToList fails, then put back before the
        // checks so cleanup finds the hub as it was.
        QListWidget *list = std::exchange(hub->browserLink()->listMessages, nullptr);
        hub->browserLink()->AddToList(QStringLiteral("lost"));
        hub->browserLink()->listMessages = list;
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("Error in AddToList()"));
        QCOMPARE(m_boxes[0].style, 16);
        QCOMPARE(m_boxes[0].prompt,
                 QStringLiteral("Zenta Encountered an Error, the error code is ZNT2100 (424)\r\nObject required"));
        // The dropped text is not added later once the list is back.
        QCOMPARE(list->count(), 0);
    }
};

QTEST_MAIN(tst_LauncherEndpoint)
#include "tst_launcher_endpoint.moc"
