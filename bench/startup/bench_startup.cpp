// Launcher start-up: from process start until its hub has loaded and answers a message, side by side
// with the anchor, a bare Qt program that publishes a status window (statusmsg --listen).
// Run on a display with a tray host: scripts/xvfb-session build/bin/bench_startup [runs]
#include "bench/support/BenchReport.h"
#include "common/platform/windows/WindowMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Milliseconds from start until a window of that title answers, or -1.
double timeToAnswer(const QString &program, const QStringList &arguments, const QString &title)
{
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        env.insert(QString::fromLatin1(name), root.path() + QLatin1Char('/') + QLatin1String(name));
    // The probe looks for the window in its own runtime folder.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), root.filePath(QStringLiteral("boxes")));
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double elapsed = -1;
    const platform::UINT probe = platform::RegisterWindowMessage(QStringLiteral("MSG_TESTMESSAGE"));
    while (clock.elapsed() < 30000) {
        const platform::WindowHandle window = platform::FindWindow(title);
        // Code 11 is an acknowledgement: every program ignores it.
        if (window && platform::TrySendMessage(window, probe, 11, 0, std::chrono::milliseconds(5000)).delivered()) {
            elapsed = clock.nsecsElapsed() / 1e6;
            break;
        }
        QThread::usleep(500);
    }
    process.kill();
    process.waitForFinished();
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    bench::AnswerHelp(argc, argv,
                      "usage: bench_startup [RUNS]\n"
                      "The launcher started until its hub answers a window message, beside statusmsg --listen,\n"
                      "a bare status-window program (the anchor); RUNS (9), medians.\n");
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    const QString bin = QStringLiteral(TARVEL_BIN_DIR);
    std::vector<double> launcher, anchor;
    for (int i = 0; i < runs; ++i) {
        anchor.push_back(timeToAnswer(bin + QStringLiteral("/statusmsg"),
                                      {QStringLiteral("--listen"), QStringLiteral("Bench Anchor")},
                                      QStringLiteral("Bench Anchor")));
        launcher.push_back(
            timeToAnswer(bin + QStringLiteral("/qellauncher"), {}, QStringLiteral("Launcher Status Bar")));
    }
    if (std::count(launcher.begin(), launcher.end(), -1.0) || std::count(anchor.begin(), anchor.end(), -1.0)) {
        std::fprintf(stderr, "a program did not answer within 30 s\n");
        return 1;
    }
    const double ours = median(launcher), base = median(anchor);
    std::printf("start-up to answering, median of %d runs\n", runs);
    std::printf("  qellauncher (hub loaded)        %8.1f ms\n", ours);
    std::printf("  anchor: statusmsg --listen      %8.1f ms\n", base);
    std::printf("  ratio                           %8.2f\n", ours / base);
    bench::PrintSummary("qellauncher: start to hub answering", ours, base, "ms");
    return 0;
}
