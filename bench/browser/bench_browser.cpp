// The game browser's start: from tvb's process start (standalone) until the game site's home page
// is painted in its first tab, and the memory of its whole process tree (the engine's helper
// processes included) once it shows; side by side with the anchor, a bare Qt program that shows
// the same page in a QWebEngineView window of the frame's size.
//
// The home page is the local game site's, served here with a script that reports its first painted
// frames (after the second animation frame) by asking for /beacon/shown.
// Run on a display with a tray host: scripts/xvfb-session build/bin/bench_browser [runs]
#include "bench/support/BareEngineView.h"
#include "bench/support/BenchReport.h"
#include "bench/support/EngineAsRoot.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Folder from which gamesite and tvb are started, fixed at build time by the TARVEL_BIN_DIR macro.
const QString Bin = QStringLiteral(TARVEL_BIN_DIR);
// After the beacon, events keep being handled this long before the tree's memory is read, so the
// figure is not taken at the very instant the page showed.
constexpr int SettleMs = 1500;

// The home page and its picture as the game site serves them, the page with the beacon script.
class PageServer : public QObject
{
public:
    // Fetches the page and the crest from the game site before any serving starts, puts the beacon
    // script in place of the closing head tag and listens on a free local port. It fails if the
    // home page came back empty, if it had no closing head tag (the beacon check then fails) or if
    // listening fails.
    bool start(const QString &gameSite)
    {
        QNetworkAccessManager network;
        m_home = fetch(network, gameSite + QStringLiteral("/"));
        m_crest = fetch(network, gameSite + QStringLiteral("/images/crest.svg"));
        // The image request goes out from the second nested animation-frame callback after load,
        // so the engine has produced a frame with the page before /beacon/shown reaches the
        // server.
        const QByteArray beacon =
            "<script>window.addEventListener('load', function () { requestAnimationFrame(function () "
            "{ requestAnimationFrame(function () { new Image().src = '/beacon/shown'; }); }); "
            "});</script></head>";
        m_home.replace("</head>", beacon);
        // Each accepted socket gets its own readyRead handler; a request may arrive in several
        // pieces, which answer() gathers per socket.
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
        });
        // Listening without a port lets the system choose a free one, which address() reads back.
        return !m_home.isEmpty() && m_home.contains("/beacon/shown") && m_server.listen(QHostAddress::LocalHost);
    }

    // The same address goes into sites.ini for tvb and into the anchor's URL, so both programs
    // load the identical beaconed page.
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    bool shown() const { return m_shown; }
    // Milliseconds from reset() until the home page was asked for, or -1.
    double askedMs() const { return m_askedMs; }
    // Called just before each program starts, so shown() and askedMs() describe only that run.
    void reset()
    {
        m_shown = false;
        m_askedMs = -1;
        m_clock.start();
    }

private:
    // A nested event loop blocks until the reply finishes. On an error the result is empty:
    // start() rejects that for the home page, while an empty crest is simply served with length 0.
    static QByteArray fetch(QNetworkAccessManager &network, const QString &url)
    {
        QNetworkReply *reply = network.get(QNetworkRequest(QUrl(url)));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->deleteLater();
        return reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    }

    // Answers once the blank line ending the header has arrived; any request body is ignored. The
    // target is the second space-separated word of the request line, e.g. "GET /images/crest.svg
    // HTTP/1.1" gives "/images/crest.svg". A target with a query, such as "/?a", gets 404.
    void answer(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        const QByteArray target = buffer.split(' ').value(1);
        m_buffers.remove(socket);
        QByteArray status = "200 OK";
        QByteArray type = "text/html; charset=utf-8";
        QByteArray body;
        if (target == "/") {
            // Only the first request for the home page in a run is timed, measured from reset().
            if (m_askedMs < 0)
                m_askedMs = m_clock.nsecsElapsed() / 1e6;
            body = m_home;
        } else if (target == "/images/crest.svg") {
            body = m_crest;
            type = "image/svg+xml";
        } else if (target == "/beacon/shown") {
            // measure() polls this flag to end its wait.
            m_shown = true;
            status = "204 No Content";
        } else {
            status = "404 Not Found";
        }
        // Every answer carries its length and closes the connection, and no-store keeps the engine
        // from reusing a stored copy; the socket deletes itself once the peer has disconnected.
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: " + type
                      + "\r\nContent-Length: " + QByteArray::number(body.size())
                      + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QByteArray m_home;
    QByteArray m_crest;
    bool m_shown = false;
    double m_askedMs = -1;
    QElapsedTimer m_clock;
};

struct Memory
{
    double rssMiB = 0;
    double pssMiB = 0;
    int processes = 0;
};

// Reads /proc/PID/task/TID/children for every thread, since the kernel lists a child under the
// thread that created it; together they give all direct children. Files that cannot be opened, as
// for a process that just ended, are skipped.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/children")));
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &child : file.readAll().split(' '))
                if (!child.trimmed().isEmpty())
                    children << child.trimmed().toLongLong();
    }
    return children;
}

// Resident and proportional set sizes of the process and all its descendants.
Memory treeMemory(qint64 root)
{
    // Walks the tree breadth first. A process whose smaps_rollup cannot be opened is neither
    // counted nor searched for children. The file gives kB, so "Rss: 204800 kB" adds 200 MiB.
    Memory memory;
    QList<qint64> pending {root};
    while (!pending.isEmpty()) {
        const qint64 pid = pending.takeFirst();
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        ++memory.processes;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 2 && fields[0] == "Rss:")
                memory.rssMiB += fields[1].toDouble() / 1024;
            else if (fields.size() >= 2 && fields[0] == "Pss:")
                memory.pssMiB += fields[1].toDouble() / 1024;
        }
        pending << childrenOf(pid);
    }
    return memory;
}

struct Run
{
    // A negative ms marks a failed run; described() and main() test for it.
    double ms = -1; // -1: not measured, see failure
    double askedMs = -1; // when the page was asked for
    Memory memory;
    QString failure;
};

// Each run gets fresh HOME and XDG folders, readable only by their owner, inside a temporary
// directory that is removed on return, so no run sees another's profile or cache. The program's
// output is discarded and its error output forwarded.
Run measure(PageServer &server, const QString &program, const QStringList &arguments, const QString &sites)
{
    QTemporaryDir root;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
        const QString folder = root.path() + QLatin1Char('/') + QLatin1String(name);
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QString::fromLatin1(name), folder);
    }
    env.insert(QStringLiteral("TARVEL_SITES"), sites);
    env.insert(QStringLiteral("TARVEL_TEST_BOXES"), root.filePath(QStringLiteral("boxes")));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    Run run;
    QElapsedTimer clock;
    // The server's clock starts just before the launch, so askedMs is counted from the same moment
    // as ms.
    server.reset();
    clock.start();
    process.start(program, arguments);
    // Events are handled in 1 ms slices so the server answers while we wait; the wait ends at the
    // beacon, when the program exits, or after 60 s.
    while (clock.elapsed() < 60000 && process.state() != QProcess::NotRunning && !server.shown())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (server.shown()) {
        run.ms = clock.nsecsElapsed() / 1e6;
        run.askedMs = server.askedMs();
        QElapsedTimer settle;
        settle.start();
        // Events keep being handled here so that late requests from the page are still answered.
        while (settle.elapsed() < SettleMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        run.memory = treeMemory(process.processId());
    } else if (process.state() == QProcess::NotRunning) {
        run.failure = process.exitStatus() == QProcess::CrashExit
                          ? QStringLiteral("it crashed before the page showed")
                          : QStringLiteral("it ended with exit code %1 before the page showed").arg(process.exitCode());
    } else {
        run.failure = QStringLiteral("the page did not show within 60 s");
    }
    // The program is killed whether or not it showed the page, and waited for, so no run overlaps
    // the next.
    process.kill();
    process.waitForFinished();
    return run;
}

QString described(const Run &run)
{
    if (run.ms < 0)
        return QStringLiteral("not measured: ") + run.failure;
    return QStringLiteral("%1 ms (page asked for at %2 ms), %3 MiB PSS in %4 processes")
        .arg(run.ms, 0, 'f', 1)
        .arg(run.askedMs, 0, 'f', 1)
        .arg(run.memory.pssMiB, 0, 'f', 1)
        .arg(run.memory.processes);
}

// Takes the upper middle value for an even count: 4 runs giving 1, 2, 3 and 4 yield 3. An empty
// list gives -1.
template <typename Value>
double median(const std::vector<Run> &runs, Value value)
{
    std::vector<double> values;
    for (const Run &run : runs)
        values.push_back(value(run));
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    bench::AnswerHelp(argc, argv,
                      "usage: bench_browser [RUNS]\n"
                      "tvb started by itself until its first page is painted, and its memory then, beside a bare\n"
                      "QWebEngineView process showing the same page (the anchor); RUNS of each (7), medians.\n");
    // The same executable started with --anchor and a URL is the anchor: a bare view of the
    // frame's 836 x 658 size.
    if (argc > 2 && qstrcmp(argv[1], "--anchor") == 0)
        return ShowBareEngineView(argc, argv, QString::fromLocal8Bit(argv[2]), QSize(836, 658));

    AllowEngineAsRoot();
    QCoreApplication app(argc, argv);
    // A RUNS argument that is not a number reads as 0 and becomes 1.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QProcess site;
    // Port 0 lets the game site choose; the first line it writes is read as its base address.
    site.start(Bin + QStringLiteral("/gamesite"), {QStringLiteral("--port"), QStringLiteral("0")});
    if (!site.waitForReadyRead(10000)) {
        std::fprintf(stderr, "bench_browser: the game site did not start\n");
        return 1;
    }
    PageServer server;
    if (!server.start(QString::fromLatin1(site.readLine()).trimmed())) {
        std::fprintf(stderr, "bench_browser: the home page could not be read or served\n");
        return 1;
    }
    QTemporaryDir dir;
    // The Game site points at the local PageServer, not at the game site itself, so tvb loads the
    // page carrying the beacon; measure() passes this file in TARVEL_SITES.
    const QString sites = dir.filePath(QStringLiteral("sites.ini"));
    QFile file(sites);
    file.open(QIODevice::WriteOnly);
    file.write("[Sites]\nGame=" + server.address().toUtf8() + "\n");
    file.close();

    std::vector<Run> browser;
    std::vector<Run> anchor;
    // tvb and the anchor alternate within each run, so both see the same machine load.
    for (int run = 0; run < runs; ++run) {
        browser.push_back(measure(server, Bin + QStringLiteral("/tvb"), {}, sites));
        anchor.push_back(measure(server, QCoreApplication::applicationFilePath(),
                                 {QStringLiteral("--anchor"), server.address() + QStringLiteral("/")}, sites));
        std::printf("run %d: tvb %s | bare engine view %s\n", run + 1, qPrintable(described(browser.back())),
                    qPrintable(described(anchor.back())));
        std::fflush(stdout);
    }
    site.kill();
    site.waitForFinished();
    // A run that measured nothing leaves no figure to compare: none is printed.
    const auto failed = [](const Run &run) { return run.ms < 0; };
    const qsizetype browserFailures = std::count_if(browser.begin(), browser.end(), failed);
    const qsizetype anchorFailures = std::count_if(anchor.begin(), anchor.end(), failed);
    if (browserFailures || anchorFailures) {
        std::printf("no figures: %lld of %d tvb runs and %lld of %d bare engine view runs did not show the page (see "
                    "above and the programs' own messages)\n",
                    qlonglong(browserFailures), runs, qlonglong(anchorFailures), runs);
        return 1;
    }
    const auto ms = [](const Run &run) { return run.ms; };
    const auto pss = [](const Run &run) { return run.memory.pssMiB; };
    const auto rss = [](const Run &run) { return run.memory.rssMiB; };
    const double browserMs = median(browser, ms);
    const double anchorMs = median(anchor, ms);
    std::printf("start to first page painted, median of %d runs: tvb %.1f ms | anchor (bare QWebEngineView) %.1f ms | "
                "ratio %.2f\n",
                runs, browserMs, anchorMs, browserMs / anchorMs);
    // Each run measures tvb and the anchor one after the other: on a busy machine the ratio within a
    // run is steadier than the ratio of the two medians.
    std::vector<double> ratios;
    // As in median(), the upper middle ratio is printed when the number of runs is even.
    for (size_t run = 0; run < browser.size(); ++run)
        ratios.push_back(browser[run].ms / anchor[run].ms);
    std::sort(ratios.begin(), ratios.end());
    std::printf("ratio within each run (tvb / anchor), median of %d runs: %.2f (lowest %.2f, highest %.2f)\n", runs,
                ratios[ratios.size() / 2], ratios.front(), ratios.back());
    std::printf("memory of the process tree %d ms after the page showed, median: tvb %.1f MiB PSS (%.1f MiB RSS) | "
                "anchor %.1f MiB PSS (%.1f MiB RSS) | ratio %.2f (PSS)\n",
                SettleMs, median(browser, pss), median(browser, rss), median(anchor, pss), median(anchor, rss),
                median(browser, pss) / median(anchor, pss));
    bench::PrintSummary("tvb: start to first page painted", browserMs, anchorMs, "ms", {1.2, 0});
    bench::PrintSummary("tvb: memory after the first page (PSS)", median(browser, pss), median(anchor, pss), "MiB");
    return 0;
}
