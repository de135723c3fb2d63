// The news page: from the launcher's process start until the game site's news page is painted in
// the launcher window, side by side with the anchor, a bare Qt program that shows the same page in
// a QWebEngineView of the same size. The page reports its first painted frames to the local game
// site, whose request log the benchmark watches.
// Run on a display with a tray host: scripts/xvfb-session build/bin/bench_news [runs]
#include "bench/support/BareEngineView.h"
#include "bench/support/BenchReport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times how long a program takes, from its start, until the local game site logs a news-shown
// beacon, for the launcher and for this same executable in its anchor mode. main starts the game
// site, reads its address, writes a sites file pointing Game, Community and Vote at it, then
// alternates the two programs for each run. timeToNewsShown gives every run fresh home and XDG
// folders and polls the shared request log until the beacon count grows. Per-run times, both
// medians and their ratio are printed.
const QString Bin = QStringLiteral(TARVEL_BIN_DIR);

// Counts every beacon in the whole log; a missing or unreadable log counts as 0.
qsizetype beaconsIn(const QString &log)
{
    QFile file(log);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count("\"path\":\"/beacon/news-shown\"") : 0;
}

// Milliseconds from the program's start until the page reports itself painted, or -1.
double timeToNewsShown(const QString &program, const QStringList &arguments, const QString &sites, const QString &log)
{
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = root.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        // Owner-only folders, so each run starts from empty configuration and cache, and the
        // runtime folder has the mode Qt checks for.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(name), folder);
    }
    env.insert(QStringLiteral("TARVEL_SITES"), sites);
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), root.filePath(QStringLiteral("boxes")));
    // The log is shared by all runs, so only beacons added after this count mark this run.
    const qsizetype before = beaconsIn(log);
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    double elapsed = -1;
    // Polls about once a millisecond; if the process exits or 60 s pass without a new beacon, the
    // result stays -1.
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning) {
        if (beaconsIn(log) > before) {
            elapsed = clock.nsecsElapsed() / 1e6;
            break;
        }
        QThread::usleep(1000);
    }
    // The program is killed either way, since it would otherwise keep running into the next run.
    process.kill();
    process.waitForFinished();
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Failed runs are -1 and sort first, so with 7 runs and 2 failures index 3 is still a real
    // time.
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    bench::AnswerHelp(argc, argv,
                      "usage: bench_news [RUNS]\n"
                      "The launcher started until its news panel has painted the game site's news page, beside a\n"
                      "bare QWebEngineView process of the panel's size on the same page (the anchor); RUNS (7).\n");
    // The anchor is this executable started again with --anchor and a page address.
    if (argc > 2 && qstrcmp(argv[1], "--anchor") == 0)
        return ShowBareEngineView(argc, argv, QString::fromLocal8Bit(argv[2]), QSize(604, 245));

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.jsonl"));
    QProcess site;
    site.start(Bin + QStringLiteral("/gamesite"),
               {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--log"), log});
    // The game site is asked for port 0 and prints the address it chose as its first line.
    if (!site.waitForReadyRead(10000)) {
        std::fprintf(stderr, "bench_news: the game site did not start\n");
        return 1;
    }
    const QString address = QString::fromLatin1(site.readLine()).trimmed();
    const QString sites = dir.filePath(QStringLiteral("sites.ini"));
    QFile file(sites);
    file.open(QIODevice::WriteOnly);
    file.write("[Sites]\nGame=" + address.toUtf8() + "\nCommunity=" + address.toUtf8()
               + "/community\nVote=" + address.toUtf8() + "/vote\n");
    file.close();

    std::vector<double> launcher;
    std::vector<double> anchor;
    // Launcher and anchor alternate within each run, so any drift over the runs affects both.
    for (int run = 0; run < runs; ++run) {
        launcher.push_back(timeToNewsShown(Bin + QStringLiteral("/qellauncher"), {}, sites, log));
        anchor.push_back(timeToNewsShown(QCoreApplication::applicationFilePath(),
                                         {QStringLiteral("--anchor"), address + QStringLiteral("/launcher.asp")}, sites,
                                         log));
        std::printf("run %d: launcher %.1f ms, bare engine view %.1f ms\n", run + 1, launcher.back(), anchor.back());
        std::fflush(stdout);
    }
    site.kill();
    site.waitForFinished();
    const double launcherMedian = median(launcher);
    const double anchorMedian = median(anchor);
    std::printf("news page shown, median of %d runs: launcher %.1f ms | anchor (bare QWebEngineView) %.1f ms | "
                "ratio %.2f\n",
                runs, launcherMedian, anchorMedian, anchorMedian > 0 ? launcherMedian / anchorMedian : 0.0);
    // A median of -1 means failures reached the middle position; that fails the benchmark before
    // any summary is printed.
    if (launcherMedian <= 0 || anchorMedian <= 0)
        return 1;
    bench::PrintSummary("qellauncher: start to news page shown", launcherMedian, anchorMedian, "ms");
    return 0;
}
