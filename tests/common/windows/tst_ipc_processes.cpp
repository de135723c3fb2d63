// The transport between two processes, with statusmsg as the other program.
#include "tests/support/StatusMsgListener.h"
#include "tests/support/WireClient.h"

#include "common/platform/windows/StatusWindow.h"
#include "common/platform/windows/UnixSocket.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"
#include "common/protocol/ProtocolText.h"
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <memory>
#include <sys/stat.h>

using namespace platform;

namespace {

// One call of a recording window's procedure. text is filled only for WM_COPYDATA and stays empty
// for any other message.
struct Received
{
    UINT message = 0;
    WPARAM wParam = 0;
    QString text;
};

// A status window of this process that records what reaches its procedure.
std::unique_ptr<StatusWindow> recordingWindow(const QString &title, QList<Received> &received)
{
    // The procedure keeps a reference to received, so the list must outlive the window. Every test
    // declares the list before the window, so the window is destroyed first.
    return std::make_unique<StatusWindow>(
        title, [&received](StatusWindow &, UINT message, WPARAM wParam, LPARAM lParam) {
            Received entry {message, wParam, {}};
            // lParam is read as a COPYDATASTRUCT only for WM_COPYDATA. For other messages it
            // carries no such record.
            if (message == WM_COPYDATA)
                entry.text = protocol::DecodeCopyDataText(*reinterpret_cast<const COPYDATASTRUCT *>(lParam));
            received.append(entry);
            // Every sender is answered with 0. statusmsg prints this as "result 0".
            return LRESULT(0);
        });
}

// lstat reports a link or socket file as itself. A result of 0 means the path no longer exists.
mode_t modeOf(const QByteArray &path)
{
    struct stat info
    {
    };
    return ::lstat(path.constData(), &info) == 0 ? info.st_mode : 0;
}

} // namespace

class tst_IpcProcesses : public QObject
{
    Q_OBJECT

private:
    // The number registered for TestMessageName. Answers that statusmsg sends back to our launcher
    // window are recognised by it.
    const UINT m_testMessage = RegisterWindowMessage(protocol::TestMessageName);

    // Rows shared by the two text tests, one in each direction between the processes.
    void texts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("surrogate pairs") << QString::fromUtf8("\xF0\x9F\x98\x80 Emberhold \xF0\x90\x8D\x88 \xC3\xA9");
        QTest::newRow("100,000 characters") << QString(100000, QChar(0x00E9));
        QTest::newRow("';' in each field") << QStringLiteral("http://127.0.0.1/a;b;name=x;y&password=p;q");
    }

private slots:
    // statusmsg is told, through "--answer", to answer code 400. The loop expects the first answer
    // to carry 400 and the second 401.
    void copyData400_isAnsweredFromInsideTheHandling_beforeTheSendReturns()
    {
        QList<Received> received;
        const auto launcher = recordingWindow(protocol::LauncherStatusTitle, received);
        StatusMsgListener browser(protocol::BrowserStatusTitle,
                                  {QStringLiteral("--answer"), QStringLiteral("400=400,401")});
        QVERIFY(browser.waitUntilFound());

        for (const int expected : {400, 401}) {
            // Cleared on each pass, so a size of 1 counts only this pass's answer.
            received.clear();
            const protocol::CopyDataRecord record(protocol::ToggleToolbarText);
            const SendResult sent = TrySendMessage(FindWindow(protocol::BrowserStatusTitle), WM_COPYDATA,
                                                   protocol::CopyDataCode::ToggleToolbar, record.lParam());
            // The check that follows counts on no event having been processed since the send: the
            // answer had to reach our window while the send was still in progress.
            QCOMPARE(int(sent.status), int(SendStatus::Delivered));
            // No event has run since the send returned: the answer arrived inside it.
            QCOMPARE(received.size(), 1);
            QCOMPARE(received.first().message, m_testMessage);
            QCOMPARE(received.first().wParam, WPARAM(expected));
            // The listener prints one line per message. "bytes=8" is the four UTF-16 units of
            // "Woot".
            QCOMPARE(browser.nextLine(), QStringLiteral("copydata code=400 kind=100 bytes=8 text=Woot"));
        }
    }

    void textsToAnotherProgram_arriveUnchanged_data() { texts_data(); }
    void textsToAnotherProgram_arriveUnchanged()
    {
        QFETCH(QString, text);
        StatusMsgListener browser(protocol::BrowserStatusTitle);
        QVERIFY(browser.waitUntilFound());
        const protocol::CopyDataRecord record(text);
        const SendResult sent = TrySendMessage(FindWindow(protocol::BrowserStatusTitle), WM_COPYDATA, 12,
                                               record.lParam());
        QCOMPARE(int(sent.status), int(SendStatus::Delivered));
        const QString line = browser.nextLine();
        // For the "empty" row this expects "bytes=0 text=". For the 100,000-character row it
        // expects "bytes=200000".
        QCOMPARE(line, QStringLiteral("copydata code=12 kind=100 bytes=%1 text=").arg(text.size() * 2) + text);
    }

    void textsFromAnotherProgram_arriveUnchanged_data() { texts_data(); }
    void textsFromAnotherProgram_arriveUnchanged()
    {
        QFETCH(QString, text);
        QList<Received> received;
        const auto launcher = recordingWindow(protocol::LauncherStatusTitle, received);
        QTemporaryFile file;
        QVERIFY(file.open());
        // The text goes to statusmsg as UTF-8 in a file named by --text-file, not on the command
        // line.
        file.write(text.toUtf8());
        file.close();

        QProcess sender;
        sender.start(StatusMsgProgram, {protocol::LauncherStatusTitle, QStringLiteral("--text-file"), file.fileName(),
                                        QStringLiteral("--code"), QStringLiteral("12")});
        // QTRY_COMPARE_WITH_TIMEOUT processes events while it waits. That is what lets our
        // launcher window answer statusmsg's send; without it the send would stay unanswered.
        QTRY_COMPARE_WITH_TIMEOUT(sender.state(), QProcess::NotRunning, 10000);
        QCOMPARE(sender.exitCode(), 0);
        // statusmsg prints what our window returned, which is 0 from recordingWindow.
        QCOMPARE(sender.readAllStandardOutput(), QByteArray("result 0\n"));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().message, WM_COPYDATA);
        QCOMPARE(received.first().wParam, WPARAM(12));
        QCOMPARE(received.first().text, text);
    }

    void sendWhileWaiting_servesOurStatusWindowsAndNothingElse()
    {
        QList<Received> received;
        const auto launcher = recordingWindow(protocol::LauncherStatusTitle, received);
        // A socket listening under "Hung Bar"'s endpoint path. FindWindow finds it, but nothing
        // ever answers.
        const SocketHandle hung = wire::listenAt(WindowEndpointPath(QStringLiteral("Hung Bar")));
        bool timerRan = false;
        QTimer::singleShot(0, [&timerRan] { timerRan = true; });

        // Another program sends to us while we wait for a peer that never answers.
        QProcess sender;
        sender.start(StatusMsgProgram, {protocol::LauncherStatusTitle, QStringLiteral("--code"), QStringLiteral("77")});
        QVERIFY(sender.waitForStarted());
        // Bounded at 2000 ms, so the TimedOut result arrives after about two seconds.
        const SendResult sent = TrySendMessage(FindWindow(QStringLiteral("Hung Bar")), m_testMessage, 55, 0,
                                               std::chrono::milliseconds(2000));
        QCOMPARE(int(sent.status), int(SendStatus::TimedOut));
        // statusmsg's message reached our window during our own waiting send, because no event
        // loop ran in between.
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().wParam, WPARAM(77));
        QVERIFY(!timerRan);
        QTRY_VERIFY(timerRan);
        // statusmsg ends once its send has been answered, and it prints the answer, 0.
        QTRY_COMPARE_WITH_TIMEOUT(sender.state(), QProcess::NotRunning, 5000);
        QCOMPARE(sender.readAllStandardOutput(), QByteArray("result 0\n"));
    }

    // The receiver hangs (stopped) while a message waits for it and the sender gives up; when the
    // receiver goes on, it must not act on that message any more.
    void stoppedReceiver_thatWakesAfterTheSenderGaveUp_actsOnNothing_data()
    {
        QTest::addColumn<bool>("copyData");
        QTest::newRow("registered message") << false;
        QTest::newRow("copy-data") << true;
    }

    void stoppedReceiver_thatWakesAfterTheSenderGaveUp_actsOnNothing()
    {
        QFETCH(bool, copyData);
        StatusMsgListener browser(protocol::BrowserStatusTitle);
        QVERIFY(browser.waitUntilFound());
        // Each call builds its own record. code becomes the wParam the listener prints, and bound
        // limits the wait.
        const auto send = [copyData](int code, std::chrono::milliseconds bound) {
            const protocol::CopyDataRecord record(QStringLiteral("http://127.0.0.1/;name=a"));
            return copyData ? TrySendMessage(FindWindow(protocol::BrowserStatusTitle), WM_COPYDATA, code,
                                             record.lParam(), bound)
                            : TrySendMessage(FindWindow(protocol::BrowserStatusTitle),
                                             RegisterWindowMessage(protocol::TestMessageName), code, 0, bound);
        };
        const pid_t receiver = pid_t(browser.process().processId());
        // SIGSTOP freezes the listener, so neither of the next two sends can be answered within
        // its 700 ms.
        QVERIFY(::kill(receiver, SIGSTOP) == 0);
        const SendResult lost = send(10, std::chrono::milliseconds(700));
        const SendResult alsoLost = send(12, std::chrono::milliseconds(700));
        QVERIFY(::kill(receiver, SIGCONT) == 0);
        QCOMPARE(int(lost.status), int(SendStatus::TimedOut));
        QCOMPARE(int(alsoLost.status), int(SendStatus::TimedOut));
        // Gives the resumed listener 1.5 s to act. Any line it printed would mean a message whose
        // sender had given up was acted on.
        QTest::qWait(1500);
        QCOMPARE(browser.lines(), QStringList());
        // It goes on serving what comes now.
        QCOMPARE(int(send(5, std::chrono::milliseconds(5000)).status), int(SendStatus::Delivered));
        // The space after "code=5" keeps a longer code such as 50 from matching.
        QVERIFY(browser.nextLine().contains(QLatin1String("code=5 ")));
    }

    void killedProgram_leavesNoWindow_andTheNextOneTakesItsPlace()
    {
        const QString title = QStringLiteral("Killed Bar");
        const QByteArray path = WindowEndpointPath(title);
        {
            StatusMsgListener first(title);
            QVERIFY(first.waitUntilFound());
            // QProcess::kill sends SIGKILL, so the listener gets no chance to remove its endpoint
            // file.
            first.process().kill();
            QVERIFY(first.process().waitForFinished(3000));
        }
        // The killed program's socket file is still there, yet FindWindow reports no window for
        // the title.
        QVERIFY(S_ISSOCK(modeOf(path)));
        QVERIFY(!FindWindow(title));

        // A new listener under the same title must publish in place of the stale file.
        StatusMsgListener second(title);
        QVERIFY(second.waitUntilFound());
        QCOMPARE(int(TrySendMessage(FindWindow(title), m_testMessage, 5, 0).status), int(SendStatus::Delivered));
        // A registered message with lParam 0 is printed with "lparam=0" at the end of the line.
        QVERIFY(second.nextLine().endsWith(QLatin1String("code=5 lparam=0")));
    }

    void endedProgram_removesItsFile_andIsNoLongerReached()
    {
        const QString title = QStringLiteral("Ending Bar");
        auto listener = std::make_unique<StatusMsgListener>(title);
        QVERIFY(listener->waitUntilFound());
        const WindowHandle found = FindWindow(title);
        listener.reset(); // SIGTERM: it ends its event loop and closes its window
        // Mode 0 means lstat found nothing: the ended program removed its file.
        QCOMPARE(modeOf(WindowEndpointPath(title)), mode_t(0));
        QVERIFY(!FindWindow(title));
        // A handle found earlier now gives NoWindow straight away rather than waiting out a
        // timeout.
        QCOMPARE(int(TrySendMessage(found, m_testMessage, 5, 0).status), int(SendStatus::NoWindow));
    }

    void statusmsgSend_exitStatusSaysWhatHappened_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("output");
        // Exit status 0 and the window's answer, -3, which the answering listener returns because
        // of "--result -3".
        QTest::newRow("delivered, with the window's answer")
            << QStringList {QStringLiteral("Answering Bar")} << 0 << QByteArray("result -3\n");
        // Exit status 2 with no output when no window has the title.
        QTest::newRow("no window") << QStringList {QStringLiteral("Missing Bar")} << 2 << QByteArray();
        // Exit status 3 after the 300 ms given by --timeout, because "Hung Bar" never answers.
        QTest::newRow("no answer in time")
            << QStringList {QStringLiteral("Hung Bar"), QStringLiteral("--timeout"), QStringLiteral("300")} << 3
            << QByteArray();
        // Exit status 1: "--code x" is not a number.
        QTest::newRow("usage error") << QStringList {QStringLiteral("--code"), QStringLiteral("x"),
                                                     QStringLiteral("Hung Bar")}
                                     << 1 << QByteArray();
    }

    void statusmsgSend_exitStatusSaysWhatHappened()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, output);
        // Both peers are created for every row, so each title named in the arguments exists
        // whenever a row needs it.
        StatusMsgListener answering(QStringLiteral("Answering Bar"),
                                    {QStringLiteral("--result"), QStringLiteral("-3")});
        QVERIFY(answering.waitUntilFound());
        const SocketHandle hung = wire::listenAt(WindowEndpointPath(QStringLiteral("Hung Bar")));
        QProcess sender;
        sender.start(StatusMsgProgram, arguments);
        QVERIFY(sender.waitForFinished(10000));
        QCOMPARE(sender.exitCode(), exitCode);
        QCOMPARE(sender.readAllStandardOutput(), output);
    }
};

QTEST_GUILESS_MAIN(tst_IpcProcesses)
#include "tst_ipc_processes.moc"
