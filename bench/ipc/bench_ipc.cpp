// Round trips of window messages between two processes, beside the anchor: a plain Unix-socket
// request/reply ping-pong in C with requests of the same size over one connection. Beside it, the
// same exchange in C with one connection per message, as the wire format prescribes: the floor of
// any implementation of that format. Prints median and 99th percentile in microseconds and the
// ratio of each median to the anchor's and to that floor's.
//
//   bench_ipc [rounds] [per round]      (default 10 rounds of 2000 round trips each)

#include "bench/ipc/anchor_pingpong.h"
#include "bench/support/BenchReport.h"

#include "common/platform/windows/StatusWindow.h"
#include "common/platform/windows/WindowFrame.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"
#include "common/protocol/ProtocolText.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Found by this title with FindWindow, so the sender learns when the receiver is up.
const QString ReceiverTitle = QStringLiteral("Bench Status Bar");
// Sent as wParam to end the receiver after the last round.
constexpr int QuitCode = -1;

// The other program: a status window that answers every message with 0.
int serve(QCoreApplication &app)
{
    // The quit is queued so the reply 0 still goes back before the receiver's event loop ends.
    platform::StatusWindow window(ReceiverTitle,
                                  [&app](platform::StatusWindow &, platform::UINT, platform::WPARAM wParam,
                                         platform::LPARAM) -> platform::LRESULT {
                                      if (wParam == QuitCode)
                                          QMetaObject::invokeMethod(&app, &QCoreApplication::quit,
                                                                    Qt::QueuedConnection);
                                      return 0;
                                  });
    return window.isPublished() ? app.exec() : 1;
}

struct Figures
{
    double median = 0;
    double p99 = 0;
};

// Sorts a copy and picks index fraction × (n − 1), truncated, then turns ns into µs: with 20000
// samples the median is element 9999 and p99 element 19799.
Figures figuresOf(std::vector<long long> ns)
{
    std::sort(ns.begin(), ns.end());
    const auto at = [&ns](double fraction) {
        return double(ns[std::size_t(fraction * double(ns.size() - 1))]) / 1000.0;
    };
    return {at(0.5), at(0.99)};
}

void print(const char *name, const Figures &figures, const Figures &anchor, const Figures &floor)
{
    // Columns: median, p99, then the median divided by the anchor's median and by the
    // connection-per-message median of the same size.
    std::printf("%-38s %8.1f %8.1f %9.2fx %9.2fx\n", name, figures.median, figures.p99, figures.median / anchor.median,
                figures.median / floor.median);
}

} // namespace

int main(int argc, char *argv[])
{
    bench::AnswerHelp(argc, argv,
                      "usage: bench_ipc [ROUNDS [PER_ROUND]]\n"
                      "Round trips of a registered and a 1 KB copy-data window message between two processes,\n"
                      "beside a plain Unix-socket ping-pong in C (the anchor); ROUNDS (10) of PER_ROUND (2000).\n");
    // --serve starts this executable as the receiving program.
    if (argc > 1 && std::strcmp(argv[1], "--serve") == 0) {
        QCoreApplication app(argc, argv);
        return serve(app);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    // At least 10 round trips per round.
    const int perRound = argc > 2 ? std::max(10, std::atoi(argv[2])) : 2000;

    QCoreApplication app(argc, argv);
    QProcess receiver;
    receiver.setProcessChannelMode(QProcess::ForwardedChannels);
    receiver.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--serve")});
    platform::WindowHandle window;
    QElapsedTimer waited;
    waited.start();
    // Polls for the receiver's window for up to 10 s.
    while (!(window = platform::FindWindow(ReceiverTitle)) && waited.elapsed() < 10000)
        QThread::msleep(10);
    if (!window) {
        std::fprintf(stderr, "bench_ipc: the receiving program did not come up\n");
        return 1;
    }
    // The sender has a status window of its own, as both programs do.
    const platform::StatusWindow own(QStringLiteral("Bench Sender Bar"), {});

    const platform::UINT message = platform::RegisterWindowMessage(protocol::TestMessageName);
    const protocol::CopyDataRecord kilobyte(QString(512, QLatin1Char('x'))); // 1024 bytes of text
    // The 20 B registered frame and the 1044 B copy-data frame (header plus 1024 bytes) set the
    // request sizes of the C anchor and floor, so every comparison moves the same bytes.
    const std::size_t registeredSize = platform::FrameHeaderSize;
    const std::size_t copyDataSize = platform::FrameHeaderSize + kilobyte.record().cbData;

    std::vector<long long> anchorSmall, anchorLarge, floorSmall, floorLarge, registered, copyData;
    // One buffer, reused by anchor and floor, receives each C run's perRound times before they are
    // appended.
    std::vector<long long> samples(std::size_t(perRound), 0);
    bool failed = false;
    // Times each send until its reply returns; failed stays true once any send is not delivered.
    const auto measure = [&](std::vector<long long> &into, platform::UINT what, platform::LPARAM lParam) {
        for (int i = 0; i < perRound; ++i) {
            QElapsedTimer clock;
            clock.start();
            const platform::SendResult sent = platform::TrySendMessage(window, what, 400, lParam);
            into.push_back(clock.nsecsElapsed());
            failed = failed || !sent.delivered();
        }
    };
    const auto anchor = [&](std::vector<long long> &into, std::size_t size) {
        failed = failed || anchor_pingpong(size, samples.size(), samples.data()) != 0;
        into.insert(into.end(), samples.begin(), samples.end());
    };
    const auto floor = [&](std::vector<long long> &into, std::size_t size) {
        failed = failed || anchor_connection_per_message(size, samples.size(), samples.data()) != 0;
        into.insert(into.end(), samples.begin(), samples.end());
    };

    // A first round warms both sides up and is not counted.
    measure(registered, message, 0);
    // The warm-up round's times are discarded.
    registered.clear();
    // The six kinds alternate within each round, so slow spells on the machine spread over all of
    // them; the loop stops after a round in which anything failed.
    for (int round = 0; round < rounds && !failed; ++round) {
        anchor(anchorSmall, registeredSize);
        floor(floorSmall, registeredSize);
        measure(registered, message, 0);
        anchor(anchorLarge, copyDataSize);
        floor(floorLarge, copyDataSize);
        measure(copyData, platform::WM_COPYDATA, kilobyte.lParam());
    }
    // QuitCode makes the receiver quit after this reply.
    platform::SendMessage(window, message, QuitCode, 0);
    receiver.waitForFinished(5000);
    if (failed) {
        std::fprintf(stderr, "bench_ipc: a round trip failed\n");
        return 1;
    }

    const Figures small = figuresOf(anchorSmall);
    const Figures large = figuresOf(anchorLarge);
    const Figures smallFloor = figuresOf(floorSmall);
    const Figures largeFloor = figuresOf(floorLarge);
    std::printf("%d round trips each, two processes, microseconds\n", rounds * perRound);
    std::printf("%-38s %8s %8s %10s %10s\n", "", "median", "p99", "/anchor", "/C floor");
    // Small rows compare with the small anchor and floor, large rows with the large ones.
    print("anchor: C ping-pong, 20 B", small, small, smallFloor);
    print("C, a connection per message, 20 B", smallFloor, small, smallFloor);
    print("registered message (20 B frame)", figuresOf(registered), small, smallFloor);
    print("anchor: C ping-pong, 1044 B", large, large, largeFloor);
    print("C, a connection per message, 1044 B", largeFloor, large, largeFloor);
    print("copy-data 1 KB (1044 B frame)", figuresOf(copyData), large, largeFloor);
    bench::PrintSummary("window message round trip (registered)", figuresOf(registered).median, small.median, "us",
                        {2.0, 0});
    bench::PrintSummary("window message round trip (copy-data 1 KB)", figuresOf(copyData).median, large.median, "us",
                        {2.0, 0});
    return 0;
}
