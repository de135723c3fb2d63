// A status window's endpoint in one process: the private folder, publishing and withdrawing,
// stale and live files, frames that must be dropped, peers of other users, hung peers.
#include "tests/support/WireClient.h"

#include "common/basic/RuntimeError.h"
#include "common/platform/windows/RuntimeFolder.h"
#include "common/platform/windows/StatusWindow.h"
#include "common/platform/windows/UnixSocket.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/platform/windows/WindowServer.h"
#include "common/protocol/ProtocolText.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;
using namespace basic;

namespace {

// A window that records what reaches its procedure.
struct RecordingWindow
{
    struct Received
    {
        UINT message = 0;
        WPARAM wParam = 0;
        QString text;
    };

    // result is what the procedure returns to every sender. The procedure captures this, so a
    // RecordingWindow has to stay where it was built.
    explicit RecordingWindow(const QString &title, LRESULT result = 0)
        : window(std::make_unique<StatusWindow>(
            title, [this, result](StatusWindow &, UINT message, WPARAM wParam, LPARAM lParam) {
                Received entry {message, wParam, {}};
                if (message == WM_COPYDATA)
                    entry.text = protocol::DecodeCopyDataText(*reinterpret_cast<const COPYDATASTRUCT *>(lParam));
                received.append(entry);
                return result;
            }))
    {
    }

    // Declared before window, so the list is built before the window that appends to it and
    // destroyed after it.
    QList<Received> received;
    std::unique_ptr<StatusWindow> window;
};

mode_t modeOf(const QByteArray &path)
{
    struct stat info
    {
    };
    // lstat reports a socket file as itself. A result of 0 means the path does not exist.
    return ::lstat(path.constData(), &info) == 0 ? info.st_mode : 0;
}

// Points the runtime folder somewhere else for one test.
class RuntimeBase
{
public:
    // Saves XDG_RUNTIME_DIR and sets the test's base. The destructor puts the saved value back
    // when the test scope ends.
    explicit RuntimeBase(const QString &base) : m_saved(qgetenv("XDG_RUNTIME_DIR"))
    {
        qputenv("XDG_RUNTIME_DIR", base.toLocal8Bit());
    }
    ~RuntimeBase() { qputenv("XDG_RUNTIME_DIR", m_saved); }

private:
    QByteArray m_saved;
};

const QString Title = QStringLiteral("Test Status Bar");

using Clock = std::chrono::steady_clock;

// A blocking connection for the other threads of a test (the transport itself is the window
// thread's): connects, writes, and waits for the four-byte answer or the end.
class ThreadClient
{
public:
    // The path must fit in sun_path with a terminating zero to spare, because the zeroed address
    // supplies that terminator. Returns false if either the socket or the connect fails.
    bool connectTo(const QByteArray &path)
    {
        m_socket.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        return m_socket.isValid()
               && ::connect(m_socket.fd(), reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    bool write(const QByteArray &bytes)
    {
        // MSG_NOSIGNAL turns a write to a connection the window has closed into an error instead
        // of a SIGPIPE that would end the test process. A short send also counts as failure.
        return ::send(m_socket.fd(), bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // True when the whole answer came within the time.
    bool answered(int timeoutMs)
    {
        // The limit is set per recv, not for the whole answer. For example, 12000 ms gives {12, 0}
        // and 2500 ms gives {2, 500000}.
        timeval limit {timeoutMs / 1000, (timeoutMs % 1000) * 1000};
        ::setsockopt(m_socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        char reply[4];
        std::size_t have = 0;
        while (have < sizeof reply) {
            const ssize_t got = ::recv(m_socket.fd(), reply + have, sizeof reply - have, 0);
            // 0 means the peer closed the connection, and a negative value includes the receive
            // timeout. Both count as no answer.
            if (got <= 0)
                return false;
            have += std::size_t(got);
        }
        return true;
    }
    void close() { m_socket.reset(); }
    int fd() const { return m_socket.fd(); }

private:
    SocketHandle m_socket;
};

// Runs the event loop until the condition holds or the time is up.
template <typename Condition>
void serveUntil(Condition done, int timeoutMs)
{
    // Each pass processes events for at most 5 ms, so the window's connections in this thread are
    // served while the test waits. The condition is checked before the time.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Opens the folders from `top` down to the file for others to pass through, for as long as it lives.
class SearchableFolders
{
public:
    // Walks up from the file's folder, adding the execute bit for others, and stops after handling
    // top. For "/a/b/f" with top "/a", it changes "/a/b" and then "/a". If top is never met, the
    // walk ends after changing "/". Only folders whose chmod succeeded are recorded.
    SearchableFolders(const QByteArray &file, const QString &top)
    {
        QString folder = QFile::decodeName(file);
        do {
            folder = QFileInfo(folder).path();
            struct stat info
            {
            };
            const QByteArray native = QFile::encodeName(folder);
            if (::stat(native.constData(), &info) == 0 && ::chmod(native.constData(), info.st_mode | 0001) == 0)
                m_modes.append({native, info.st_mode & 07777});
        } while (folder != top && folder.size() > 1);
    }
    // Each recorded folder gets back the mode it had before.
    ~SearchableFolders()
    {
        for (const auto &[folder, mode] : m_modes)
            ::chmod(folder.constData(), mode);
    }

private:
    QList<QPair<QByteArray, mode_t>> m_modes;
};

} // namespace

class tst_WindowEndpoint : public QObject
{
    Q_OBJECT

private slots:
    void runtimeFolder_isCreatedPrivate()
    {
        const QByteArray windows = QFile::encodeName(WindowsFolder());
        // & 0777 drops the file-type bits, leaving only the permissions to compare.
        QCOMPARE(modeOf(QFile::encodeName(RuntimeFolder())) & 0777, mode_t(0700));
        QCOMPARE(modeOf(windows) & 0777, mode_t(0700));
    }

    void runtimeFolder_relativeBase_isNotUsed()
    {
        const RuntimeBase runtime(QStringLiteral("relative/runtime"));
        // A relative XDG_RUNTIME_DIR is ignored, and the folder falls back to one under /tmp named
        // with the user's id.
        QCOMPARE(RuntimeFolder(), QStringLiteral("/tmp/tarvel-%1").arg(::getuid()));
    }

    void runtimeFolder_refused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a symlink") << QStringLiteral("symlink");
        QTest::newRow("open to others") << QStringLiteral("open");
        QTest::newRow("another user's") << QStringLiteral("foreign");
        QTest::newRow("a file") << QStringLiteral("file");
    }

    void runtimeFolder_refused()
    {
        QFETCH(QString, kind);
        QTemporaryDir base;
        const QByteArray folder = QFile::encodeName(base.filePath(QStringLiteral("tarvel")));
        if (kind == QLatin1String("symlink")) {
            QTemporaryDir target;
            ::chmod(QFile::encodeName(target.path()).constData(), 0700);
            QVERIFY(::symlink(QFile::encodeName(target.path()).constData(), folder.constData()) == 0);
        } else if (kind == QLatin1String("open")) {
            // chmod then sets 0755 exactly, which mkdir's own mode, reduced by the umask, might
            // not give.
            QVERIFY(::mkdir(folder.constData(), 0700) == 0);
            ::chmod(folder.constData(), 0755);
        } else if (kind == QLatin1String("foreign")) {
            if (::getuid() != 0)
                QSKIP("making a folder of another user needs root");
            QVERIFY(::mkdir(folder.constData(), 0700) == 0);
            // Giving a folder to another user's id needs root. That explains the skip above.
            QVERIFY(::chown(folder.constData(), 65534, 65534) == 0);
        } else {
            // A plain file takes the place where the folder should be.
            QFile file(QFile::decodeName(folder));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const RuntimeBase runtime(base.path());
        // RuntimeFolder must throw a RuntimeError with ErrPathFileAccess. Returning normally fails
        // the test.
        try {
            RuntimeFolder();
            QFAIL("the folder was accepted");
        } catch (const RuntimeError &error) {
            QVERIFY(error.number() == ErrPathFileAccess);
        }
        // Nothing is published there, and nothing is found there.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be reached")));
        // The warning expected just above must be printed by this construction, because QTest
        // fails a test whose expected message never came.
        const StatusWindow window(Title, {});
        QVERIFY(!window.isPublished());
        QVERIFY(!window.publishError().isEmpty());
        // FindWindow finds nothing in the refused folder, even for another title.
        QVERIFY(!FindWindow(QStringLiteral("Other Bar")));
    }

    void statusWindow_publishesWhileItLives()
    {
        const QByteArray path = WindowEndpointPath(Title);
        {
            const StatusWindow window(Title, {});
            QVERIFY(window.isPublished());
            QVERIFY(S_ISSOCK(modeOf(path)));
            // The socket file is readable and writable only by its owner.
            QCOMPARE(modeOf(path) & 0777, mode_t(0600));
        }
        QCOMPARE(modeOf(path), mode_t(0));
    }

    void titles_thatCannotNameAFile_areNotPublished_data()
    {
        QTest::addColumn<QString>("title");
        // A title with a slash would point outside the windows folder, and ".." names its parent.
        QTest::newRow("slash") << QStringLiteral("../escape");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("empty") << QString();
        // 200 characters alone are more than a Unix socket path can hold.
        QTest::newRow("too long") << QString(200, QLatin1Char('x'));
    }

    void titles_thatCannotNameAFile_areNotPublished()
    {
        QFETCH(QString, title);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be reached")));
        const StatusWindow window(title, {});
        QVERIFY(!window.isPublished());
        // Nothing is created in the windows folder under any other name either.
        QCOMPARE(QDir(WindowsFolder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void staleFile_isNoWindow_andANewWindowTakesItsPlace()
    {
        const QByteArray path = WindowEndpointPath(Title);
        wire::listenAt(path).reset(); // the program was killed: its file stays, nobody listens
        QVERIFY(S_ISSOCK(modeOf(path)));
        QVERIFY(!FindWindow(Title));

        // A new window under the stale title, answering 7.
        RecordingWindow window(Title, 7);
        QVERIFY(window.window->isPublished());
        wire::Client client;
        QVERIFY(client.connectTo(path));
        // A frame with no bytes after its header. The reply must carry the new window's 7, and the
        // window must see wParam 55.
        QVERIFY(client.write(wire::header(0xC123, 55, 0, 0)));
        const auto outcome = client.waitForEnd(3000);
        QCOMPARE(outcome.reply, EncodeFrameReply(7));
        QCOMPARE(window.received.size(), 1);
        QCOMPARE(window.received.first().wParam, WPARAM(55));
    }

    void liveTitle_isNotTakenOver()
    {
        const QByteArray path = WindowEndpointPath(Title);
        // A live listener already owns the path, so the second window must not take it over.
        const SocketHandle other = wire::listenAt(path);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is running")));
        auto second = std::make_unique<StatusWindow>(Title, WindowProc {});
        QVERIFY(!second->isPublished());
        second.reset();
        // The running program keeps its file.
        SocketHandle probe;
        // The running listener's file is still connectable after the refused window is destroyed.
        QCOMPARE(int(ConnectToEndpoint(path, probe)), int(ConnectOutcome::Connected));
    }

    void copyData_overTheWire_isReadDuringTheCallAndAnswered()
    {
        // A negative result has to cross the wire unchanged.
        RecordingWindow window(Title, -401);
        // The text holds a ';' and a character outside the basic plane.
        const QString text = QString::fromUtf8("a;b \xF0\x9F\x98\x80");
        const QByteArray bytes = protocol::EncodeCopyDataText(text);
        wire::Client client;
        QVERIFY(client.connectTo(WindowEndpointPath(Title)));
        // The count in the header is the exact byte count of the encoded text that follows.
        QVERIFY(client.write(wire::header(WM_COPYDATA, 12, 123, quint32(bytes.size())) + bytes));
        QCOMPARE(client.waitForEnd(3000).reply, EncodeFrameReply(-401));
        QCOMPARE(window.received.size(), 1);
        QCOMPARE(window.received.first().message, WM_COPYDATA);
        QCOMPARE(window.received.first().wParam, WPARAM(12));
        QCOMPARE(window.received.first().text, text);
    }

    void malformed_isDroppedWithin2s_andTheReceiverKeepsServing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("closeWriting");
        const QByteArray valid = wire::header(0xC123, 1, 0, 0);
        // The same frame, but with a magic that is not the expected one.
        QTest::newRow("wrong magic") << wire::header(0xC123, 1, 0, 0, "TWM0") << false;
        // 3 is odd, so it cannot hold whole two-byte units.
        QTest::newRow("odd byte count") << wire::header(WM_COPYDATA, 1, 100, 3) + "abc" << false;
        // An even count just 2 bytes over 1 MiB, so only its size is at fault.
        QTest::newRow("byte count over 1 MiB") << wire::header(WM_COPYDATA, 1, 100, 1024 * 1024 + 2) << false;
        // Announces 100 bytes but sends 4, so the receiver has to give up waiting for the rest.
        QTest::newRow("byte count longer than what arrives")
            << wire::header(WM_COPYDATA, 1, 100, 100) + "abcd" << false;
        // 11 bytes of a header with no body. The next row also half-closes after them.
        QTest::newRow("frame cut short") << valid.left(11) << false;
        QTest::newRow("frame cut short, then closed") << valid.left(11) << true;
        QTest::newRow("connects and sends nothing") << QByteArray() << false;
        // WM_MOUSEMOVE is not carried between processes (see
        // localWindow_getsAnyMessageStraightAway).
        QTest::newRow("a message that does not travel") << wire::header(WM_MOUSEMOVE, 0, 515, 0) << false;
    }

    void malformed_isDroppedWithin2s_andTheReceiverKeepsServing()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, closeWriting);
        RecordingWindow window(Title, 5);
        const QByteArray path = WindowEndpointPath(Title);

        wire::Client bad;
        QVERIFY(bad.connectTo(path));
        if (!bytes.isEmpty())
            QVERIFY(bad.write(bytes));
        if (closeWriting)
            bad.shutdownWrite();

        // While the bad connection is still pending, a good message is served at once.
        wire::Client good;
        QVERIFY(good.connectTo(path));
        QVERIFY(good.write(wire::header(0xC123, 400, 0, 0)));
        const auto served = good.waitForEnd(1000);
        QCOMPARE(served.reply, EncodeFrameReply(5));

        const auto dropped = bad.waitForEnd(3000);
        QVERIFY(dropped.closed);
        QVERIFY(dropped.reply.isEmpty());
        // 2 s plus 300 ms of slack for scheduling.
        QVERIFY2(dropped.elapsedMs <= 2300, qPrintable(QString::number(dropped.elapsedMs)));
        // Only the good message reached the procedure.
        QCOMPARE(window.received.size(), 1);
        QCOMPARE(window.received.first().wParam, WPARAM(400));
    }

    // A sender that has hung up before its frame is handled has counted the message as lost: the
    // frame must not take effect afterwards. One that still waits (even with its writing side
    // closed) gets its answer.
    void frame_isDeliveredOnlyWhileItsSenderWaits_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("rest");
        QTest::addColumn<QString>("thenTheSender");
        QTest::addColumn<bool>("delivered");
        const QByteArray registered = wire::header(0xC123, 12, 0, 0);
        const QByteArray text = protocol::EncodeCopyDataText(QStringLiteral("http://127.0.0.1/;name=a"));
        const QByteArray copyData = wire::header(WM_COPYDATA, 12, 100, quint32(text.size())) + text;
        QTest::newRow("registered, then closed") << registered << QByteArray() << "closes" << false;
        QTest::newRow("copy-data, then closed") << copyData << QByteArray() << "closes" << false;
        // Split after 25 bytes, so the frame arrives in two parts.
        QTest::newRow("in two parts, closed after the second")
            << copyData.left(25) << copyData.mid(25) << "closes" << false;
        // A half-close: the sender cannot write any more but still reads, so it gets its answer.
        QTest::newRow("writing side closed, still waiting") << copyData << QByteArray() << "shuts writing" << true;
        QTest::newRow("still waiting") << copyData.left(25) << copyData.mid(25) << "waits" << true;
    }

    void frame_isDeliveredOnlyWhileItsSenderWaits()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, rest);
        QFETCH(QString, thenTheSender);
        QFETCH(bool, delivered);
        RecordingWindow window(Title, 6);
        wire::Client client;
        QVERIFY(client.connectTo(WindowEndpointPath(Title)));
        QVERIFY(client.write(first));
        if (!rest.isEmpty()) {
            QTest::qWait(50); // the first part is read and waits for the rest
            QVERIFY(window.received.isEmpty());
            QVERIFY(client.write(rest));
        }
        // No event runs between the last bytes and what the sender does next.
        if (thenTheSender == QLatin1String("closes")) {
            // Assigning a fresh Client destroys the old one and closes the connection before any
            // event runs.
            client = wire::Client();
            // 300 ms of events. The frame already sitting in the socket must not reach the
            // procedure.
            QTest::qWait(300);
            QVERIFY(window.received.isEmpty());
            return;
        }
        if (thenTheSender == QLatin1String("shuts writing"))
            client.shutdownWrite();
        QCOMPARE(client.waitForEnd(3000).reply, EncodeFrameReply(6));
        // Only the rows whose sender still waits reach this point, and each expects exactly one
        // delivery.
        QCOMPARE(window.received.size(), qsizetype(delivered ? 1 : 0));
    }

    // Messages that each send to a peer that never answers, sent from eight threads at once while
    // the window thread is in such a send: the nesting of messages inside sends stops at its bound,
    // and every send still ends within its own 5 s.
    void flood_whileAPeerHangs_nestingIsBounded_andEverySendKeepsItsBound()
    {
        const QString hungTitle = QStringLiteral("Hung Status Bar");
        const SocketHandle hung = wire::listenAt(WindowEndpointPath(hungTitle)); // never accepts
        int depth = 0;
        int deepest = 0;
        int handled = 0;
        qint64 longestSendMs = 0;
        // depth counts nested calls of the procedure. Each call sends to the hung peer, so the
        // window thread stays inside TrySendMessage and further frames can only arrive nested
        // within it.
        const StatusWindow window(Title, [&](StatusWindow &, UINT, WPARAM, LPARAM) -> LRESULT {
            deepest = std::max(deepest, ++depth);
            ++handled;
            QElapsedTimer clock;
            clock.start();
            // Uses TrySendMessage's default bound. hungPeer_sendReturnsAfterTheBound measures that
            // bound at about 5 s.
            TrySendMessage(FindWindow(hungTitle), 0xC123, 55, 0);
            longestSendMs = std::max(longestSendMs, clock.elapsed());
            --depth;
            return 0;
        });
        QVERIFY(window.isPublished());
        const QByteArray path = WindowEndpointPath(Title);
        const QByteArray frame = wire::header(0xC123, 55, 0, 0);

        std::atomic<int> sent {0};
        std::atomic<int> finished {0};
        std::atomic<bool> stop {false};
        std::vector<std::thread> flooders;
        for (int i = 0; i < 8; ++i) {
            // Half of them wait for each answer, the others send and go at once.
            flooders.emplace_back([&, waitForAnswer = i % 2 == 0] {
                while (!stop) {
                    ThreadClient client;
                    if (client.connectTo(path) && client.write(frame)) {
                        ++sent;
                        if (waitForAnswer)
                            client.answered(12000);
                    } else {
                        // A 2 ms back-off when connect or write fails, so failing threads do not
                        // spin.
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                    }
                }
                ++finished;
            });
        }
        QElapsedTimer clock;
        clock.start();
        serveUntil([&] { return clock.elapsed() >= 7000; }, 7000);
        stop = true;
        // The threads that wait for an answer end once their last message is answered or dropped.
        serveUntil([&] { return finished == 8 && depth == 0; }, 20000);
        for (std::thread &flooder : flooders)
            flooder.join();

        qInfo("flood: %d frames sent, %d handled, deepest nesting %d, longest send %lld ms", int(sent), handled,
              deepest, longestSendMs);
        QCOMPARE(depth, 0);
        QVERIFY(handled > 0);
        // WindowServer::MaxDispatchDepth is the limit the nesting must not pass.
        QVERIFY2(deepest <= WindowServer::MaxDispatchDepth, qPrintable(QString::number(deepest)));
        QVERIFY2(longestSendMs <= 5300, qPrintable(QString::number(longestSendMs)));
        // The server's own depth count must also be back at 0.
        QCOMPARE(WindowServer::instance().DispatchDepth(), 0);

        // And the window goes on answering.
        wire::Client after;
        QVERIFY(after.connectTo(path));
        QVERIFY(after.write(wire::header(0xC123, 7, 0, 0)));
        // The procedure returns 0, so the reply carries 0.
        QCOMPARE(after.waitForEnd(7000).reply, EncodeFrameReply(0));
    }

    // Connections that send nothing (or half a frame) and are opened again the moment they are
    // closed must not keep the messages of a working sender out.
    void heldConnections_doNotLockOutOtherSenders_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QByteArray>("held");
        // The first 14 bytes of a header that announces 1000 bytes.
        const QByteArray half = wire::header(WM_COPYDATA, 12, 100, 1000).left(14);
        QTest::newRow("64 idle") << 64 << QByteArray();
        QTest::newRow("64 with half a frame") << 64 << half;
        QTest::newRow("200 with half a frame") << 200 << half;
        // A header announcing 1 MiB, with only 1000 bytes of it sent.
        QTest::newRow("64 with a header of a 1 MiB frame")
            << 64 << wire::header(WM_COPYDATA, 12, 100, 1024 * 1024) + QByteArray(1000, 'x');
    }

    void heldConnections_doNotLockOutOtherSenders()
    {
        QFETCH(int, count);
        QFETCH(QByteArray, held);
        RecordingWindow window(Title, 1);
        const QByteArray path = WindowEndpointPath(Title);
        std::atomic<bool> stop {false};
        std::atomic<int> opened {0};
        std::thread holder([&] {
            std::vector<ThreadClient> connections(static_cast<std::size_t>(count));
            // Retries every 1 ms until both connect and write succeed, or until stop is set. For
            // the "64 idle" row, held is empty: send of 0 bytes returns 0, which equals the size,
            // so the connection counts as open without sending anything.
            const auto open = [&](ThreadClient &connection) {
                while (!stop && !(connection.connectTo(path) && connection.write(held)))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++opened;
            };
            for (ThreadClient &connection : connections)
                open(connection);
            while (!stop) {
                std::vector<pollfd> fds;
                for (ThreadClient &connection : connections)
                    fds.push_back(pollfd {connection.fd(), POLLIN, 0});
                // Waits 10 ms for any held connection to become readable or hung up.
                if (::poll(fds.data(), fds.size(), 10) <= 0)
                    continue;
                for (std::size_t i = 0; i < fds.size(); ++i) {
                    // Any event means the window ended that connection. connectTo replaces the old
                    // socket with a new one.
                    if (fds[i].revents != 0)
                        open(connections[i]); // closed by the window's end: at once again
                }
            }
        });
        std::atomic<int> attempted {0};
        std::atomic<int> served {0};
        std::atomic<bool> senderDone {false};
        std::thread sender([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the held ones come first
            const auto until = Clock::now() + std::chrono::milliseconds(3000);
            while (Clock::now() < until) {
                ThreadClient client;
                ++attempted;
                // A message counts as served only if its whole four-byte answer comes within 3 s.
                if (client.connectTo(path) && client.write(wire::header(0xC123, 400, 0, 0)) && client.answered(3000))
                    ++served;
            }
            senderDone = true;
        });
        // This thread serves the window while the sender runs for about 3.3 s.
        serveUntil([&] { return senderDone.load(); }, 10000);
        sender.join();
        stop = true;
        holder.join();
        qInfo("held connections (%s): %d opened, %d of %d messages served", QTest::currentDataTag(), int(opened),
              int(served), int(attempted));
        QVERIFY(attempted > 50);
        // For example, 200 attempts need at least 190 served.
        QVERIFY2(served >= attempted * 95 / 100, qPrintable(QStringLiteral("%1 of %2").arg(served).arg(attempted)));
        // A message can reach the procedure while its answer comes too late to count, so received
        // may be larger than served.
        QVERIFY(window.received.size() >= served);
    }

    void otherUser_isClosedAndNothingDelivered()
    {
        if (::getuid() != 0)
            QSKIP("acting as another user needs root");
        RecordingWindow window(Title);
        const QByteArray path = WindowEndpointPath(Title);
        // Let the other user reach the file at all; the endpoint itself must still refuse it.
        const SearchableFolders reachable(path, qEnvironmentVariable("TARVEL_TEST_ROOT"));
        ::chmod(path.constData(), 0666);

        const QByteArray frame = wire::header(0xC123, 400, 0, 0);
        // The child's verdict comes back through a pipe.
        int verdict[2];
        // The pipe carries the child's one-byte verdict: 'u' means it could not switch user, 'c'
        // that connect failed, 'k' that the connection was closed and 'a' that it was answered.
        QVERIFY(::pipe(verdict) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // Only async-signal-safe calls here.
            char result = 'u';
            // setgid comes first, because once setuid has dropped root the group can no longer be
            // changed.
            if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
                result = 'c';
                if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
                    (void)!::write(fd, frame.constData(), std::size_t(frame.size()));
                    char reply[4];
                    result = ::read(fd, reply, sizeof reply) <= 0 ? 'k' : 'a'; // closed / answered
                }
            }
            (void)!::write(verdict[1], &result, 1);
            ::_exit(0);
        }
        // fork returned -1 if it failed.
        QVERIFY(child > 0);
        ::close(verdict[1]);
        ::fcntl(verdict[0], F_SETFL, O_NONBLOCK);
        char result = 0;
        bool arrived = false; // the macro checks its condition once more at the end
        // The pipe was made non-blocking just above, so each check returns at once and events keep
        // being processed.
        QTRY_VERIFY_WITH_TIMEOUT(arrived || (arrived = ::read(verdict[0], &result, 1) == 1), 5000);
        ::close(verdict[0]);
        // Only 'k' passes: the connection was accepted and then closed with no answer. 'c' would
        // mean the refusal came from the file's permissions rather than from the endpoint.
        QCOMPARE(result, 'k');
        QVERIFY(window.received.isEmpty());
    }

    void hungPeer_sendReturnsAfterTheBound()
    {
        const QString title = QStringLiteral("Hung Status Bar");
        const SocketHandle hung = wire::listenAt(WindowEndpointPath(title)); // accepts, never answers
        const WindowHandle peer = FindWindow(title);
        QVERIFY(peer);
        QElapsedTimer clock;
        clock.start();
        const protocol::CopyDataRecord record(QStringLiteral("Woot"));
        // Uses the default bound. On a timeout the result is 0, and the time taken lies between
        // 4.9 and 6.5 s.
        const SendResult sent = TrySendMessage(peer, WM_COPYDATA, 400, record.lParam());
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(int(sent.status), int(SendStatus::TimedOut));
        QCOMPARE(sent.result, LRESULT(0));
        QVERIFY2(elapsed >= 4900 && elapsed < 6500, qPrintable(QString::number(elapsed)));
    }

    void windowClosedByItsOwnHandler_stillAnswersThatMessage_andIsGone()
    {
        const QByteArray path = WindowEndpointPath(Title);
        StatusWindow *window = nullptr;
        // std::exchange sets the test's pointer to null before the delete, so the check after the
        // reply sees the window gone.
        window = new StatusWindow(Title, [&window](StatusWindow &, UINT, WPARAM, LPARAM) -> LRESULT {
            delete std::exchange(window, nullptr); // as the browser's status window does on code 200
            return 3;
        });
        wire::Client client;
        QVERIFY(client.connectTo(path));
        QVERIFY(client.write(wire::header(0xC123, 200, 0, 0)));
        // The answer 3 still reaches the sender after the window has been deleted inside its own
        // procedure.
        QCOMPARE(client.waitForEnd(3000).reply, EncodeFrameReply(3));
        QVERIFY(!window);
        QVERIFY(!FindWindow(Title));
        QCOMPARE(modeOf(path), mode_t(0));
    }

    void localWindow_getsAnyMessageStraightAway()
    {
        RecordingWindow window(Title, 9);
        const WindowHandle found = FindWindow(Title);
        // The window lives in this process, so the handle is local and SendMessage calls the
        // procedure directly. Even WM_MOUSEMOVE arrives, which does not travel between processes.
        QVERIFY(found.isLocal());
        QCOMPARE(SendMessage(found, WM_MOUSEMOVE, 0, 515), LRESULT(9));
        QCOMPARE(window.received.size(), 1);
        window.window.reset();
        // Once the window is destroyed, the same handle gives NoWindow.
        QCOMPARE(int(TrySendMessage(found, WM_MOUSEMOVE, 0, 515).status), int(SendStatus::NoWindow));
    }
};

QTEST_GUILESS_MAIN(tst_WindowEndpoint)
#include "tst_windowendpoint.moc"
