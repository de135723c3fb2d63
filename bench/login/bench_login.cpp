// A login: from Enter in the launcher's password field until the game page is painted in the game
// browser, with no browser running and the launcher's "Prestart" setting off (cold: the launcher
// starts tvb -wait, waits for it and hands it the post), as the first login of a launcher that has
// been open for a while with the setting on (the browser it started ahead takes the post), and with
// a browser running (warm: the running tvb takes the post). Side by side with three anchors in the
// same run: a bare Qt program that shows the same post in a QWebEngineView of the frame's size,
// timed from its start (cold), the same program already running, posting again when told (warm,
// also the anchor of the first login), and the same program with its view made ahead but not shown,
// showing it with the post when told (the first login's anchor under its own rule: nothing on the
// screen before the login). It also weighs the idle browser started ahead (PSS of tvb and its
// engine processes).
//
// The game site's answer page reports its first painted frames (/beacon/game-shown); the benchmark
// watches the site's request log. The name and password are typed into the launcher window with
// xdotool before the clock starts; the clock starts as Enter is handed to a running xdotool.
// Run on a display with a tray host: scripts/xvfb-session build/bin/bench_login [runs]
#include "bench/support/BenchReport.h"
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMultiHash>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QWebEngineHttpRequest>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace {

const QString Bin = QStringLiteral(TARVEL_BIN_DIR);
const QByteArray GameShown = "\"path\":\"/beacon/game-shown\"";
const QByteArray NewsShown = "\"path\":\"/beacon/news-shown\"";
constexpr int TimeoutMs = 60000;
// Narrower than this, the game page was not shown in a tab filling the frame (836 pixels wide; a tab
// left at its first size is about 120).
constexpr int MinimumShownWidth = 400;

// What the launcher posts for the name "Bench" and the password "pw".
const QString Name = QStringLiteral("Bench");
const QString Password = QStringLiteral("pw");
const QByteArray FormData = "name=Bench&password=pw&Browser=QMB";

// The anchor of a first login under the same rule as the browser started ahead (nothing on the
// screen until the login): a bare engine view of the frame's size, made at start with an empty page
// and not shown, that says "ready" once that page has loaded, then shows itself and posts when a line
// arrives on its standard input.
int runUnseenAnchor(int argc, char *argv[], const QString &url)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(836, 658);
    QObject::connect(
        view.page(), &QWebEnginePage::loadFinished, &app,
        [] {
            std::printf("ready\n");
            std::fflush(stdout);
        },
        Qt::SingleShotConnection);
    view.setHtml(QStringLiteral("<p>Emberhold</p>"));
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64];
        if (::read(STDIN_FILENO, line, sizeof line) <= 0) {
            app.quit();
            return;
        }
        view.show();
        QWebEngineHttpRequest request(QUrl(url), QWebEngineHttpRequest::Post);
        request.setPostData(FormData);
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        view.load(request);
    });
    return app.exec();
}

// The anchor: a bare engine view of the frame's size that shows the post at start and, with
// `again`, each time a line arrives on its standard input.
int runAnchor(int argc, char *argv[], const QString &url, bool again)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QWebEngineView view;
    view.resize(836, 658);
    const auto post = [&view, &url] {
        QWebEngineHttpRequest request(QUrl(url), QWebEngineHttpRequest::Post);
        request.setPostData(FormData);
        request.setHeader("Content-Type", "application/x-www-form-urlencoded");
        view.load(request);
    };
    post();
    view.show();
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(again);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[64];
        if (::read(STDIN_FILENO, line, sizeof line) <= 0)
            app.quit();
        else
            post();
    });
    return app.exec();
}

qsizetype countIn(const QString &log, const QByteArray &marker)
{
    QFile file(log);
    return file.open(QIODevice::ReadOnly) ? file.readAll().count(marker) : 0;
}

// Milliseconds until the log holds more of the marker than before, or -1.
double waitFor(const QElapsedTimer &clock, const QString &log, const QByteArray &marker, qsizetype before)
{
    while (clock.elapsed() < TimeoutMs) {
        if (countIn(log, marker) > before)
            return clock.nsecsElapsed() / 1e6;
        QThread::usleep(1000);
    }
    return -1;
}

// A measurement: milliseconds from the start until the game page was painted, and until its post
// reached the site (the site logs each request's wall-clock time); -1 when it did not happen.
struct Timing
{
    double painted = -1;
    double posted = -1;
};

class Stopwatch
{
public:
    explicit Stopwatch(const QString &log) : m_log(log), m_before(countIn(log, GameShown)) { }

    void start()
    {
        m_wall = QDateTime::currentDateTimeUtc();
        m_clock.start();
    }

    Timing waitForPage() const
    {
        Timing timing;
        timing.painted = waitFor(m_clock, m_log, GameShown, m_before);
        if (timing.painted < 0)
            return timing;
        // A page painted in a tab that does not fill the frame is no login the player could use.
        if (const int width = lastShownWidth(); width < MinimumShownWidth) {
            std::fprintf(stderr, "the game page was painted %d pixels wide, not in a tab filling the frame\n", width);
            timing.painted = -1;
            return timing;
        }
        timing.posted = lastPost();
        return timing;
    }

private:
    int lastShownWidth() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        int width = -1;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.contains(GameShown))
                continue;
            const QUrl target(QJsonDocument::fromJson(line).object().value(QLatin1String("target")).toString());
            width = QUrlQuery(target).queryItemValue(QStringLiteral("width")).toInt();
        }
        return width;
    }

    double lastPost() const
    {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        QDateTime posted;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.contains("\"path\":\"/tqchar.asp\"") || !line.contains("\"method\":\"POST\""))
                continue;
            posted = QDateTime::fromString(
                QJsonDocument::fromJson(line).object().value(QLatin1String("time")).toString(), Qt::ISODateWithMs);
        }
        return posted.isValid() && posted >= m_wall ? double(m_wall.msecsTo(posted)) : -1;
    }

    QString m_log;
    qsizetype m_before;
    QDateTime m_wall;
    QElapsedTimer m_clock;
};

QString xdotool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Fresh HOME and XDG folders: programs started with this environment find no settings, no engine
// profile and no other program's windows.
class Session
{
public:
    explicit Session(const QString &sites)
    {
        m_env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = m_root.path() + QLatin1Char('/') + QLatin1String(name);
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            m_env.insert(QString::fromLatin1(name), folder);
        }
        m_env.insert(QStringLiteral("TARVEL_SITES"), sites);
        m_env.insert(QStringLiteral("TARVEL_TEST_BOXES"), m_root.filePath(QStringLiteral("boxes")));
    }

    // Writes one key of the launcher's settings, as the player's settings file holds it.
    void setLauncherSetting(const QString &key, const QString &value) const
    {
        const QString folder = m_env.value(QStringLiteral("XDG_CONFIG_HOME")) + QStringLiteral("/tarvel");
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/Tarvel Explorer Standard.ini"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write("[Settings]\n" + key.toUtf8() + '=' + value.toUtf8() + '\n');
    }

    // The game browser's status window exists in this session.
    bool browserWindowExists() const
    {
        return QFileInfo::exists(m_env.value(QStringLiteral("XDG_RUNTIME_DIR"))
                                 + QStringLiteral("/tarvel/windows/Tarvel Status Bar"));
    }

    // output: what the program writes is read by the caller, not dropped.
    void start(QProcess &process, const QString &program, const QStringList &arguments = {}, bool output = false) const
    {
        process.setProcessEnvironment(m_env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!output)
            process.setStandardOutputFile(QProcess::nullDevice());
        process.start(program, arguments);
    }

private:
    QTemporaryDir m_root;
    QProcessEnvironment m_env;
};

// The launcher and the browser, copied side by side into a folder of their own, so that the
// browsers of this benchmark are told from any other by their program file.
class Programs
{
public:
    bool copy()
    {
        QDir().mkpath(m_folder.filePath(QStringLiteral("Styles")));
        const QDir styles(Bin + QStringLiteral("/Styles"));
        for (const QString &file : styles.entryList(QDir::Files))
            QFile::copy(styles.filePath(file), m_folder.filePath(QStringLiteral("Styles/") + file));
        return QFile::copy(Bin + QStringLiteral("/qellauncher"), launcher())
               && QFile::copy(Bin + QStringLiteral("/tvb"), browser());
    }
    QString launcher() const { return m_folder.filePath(QStringLiteral("qellauncher")); }
    QString browser() const { return m_folder.filePath(QStringLiteral("tvb")); }

    // Every browser started from the copy (by the launcher, so not a child of this process).
    QList<pid_t> browsers() const
    {
        QList<pid_t> found;
        const QString wanted = QFileInfo(browser()).canonicalFilePath();
        for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            bool number = false;
            const pid_t pid = pid_t(entry.toInt(&number));
            if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == wanted)
                found << pid;
        }
        return found;
    }

    // Ends every browser started from the copy.
    void endBrowsers() const
    {
        for (const pid_t pid : browsers())
            ::kill(pid, SIGKILL);
        QThread::msleep(300);
    }

private:
    QTemporaryDir m_folder;
};

// Starts the launcher, waits for its login window with the news shown, and types the name and the
// password into it as a player does. The window's id, or empty.
QString prepareLogin(const Session &session, QProcess &launcher, const QString &program, const QString &log)
{
    const qsizetype news = countIn(log, NewsShown);
    session.start(launcher, program);
    if (!launcher.waitForStarted())
        return {};
    QElapsedTimer clock;
    clock.start();
    QString window;
    while (window.isEmpty() && clock.elapsed() < TimeoutMs) {
        for (const QString &candidate : xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                 QStringLiteral("--pid"), QString::number(launcher.processId())})
                                            .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (xdotool({QStringLiteral("getwindowname"), candidate}) == QLatin1String("Emberhold"))
                window = candidate;
        }
        QThread::msleep(50);
    }
    if (window.isEmpty() || waitFor(clock, log, NewsShown, news) < 0)
        return {};
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("184"),
             QStringLiteral("49"), QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), Name});
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("184"),
             QStringLiteral("73"), QStringLiteral("click"), QStringLiteral("1")});
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), Password});
    // Let the typing settle, as a player's hand moves to Enter.
    QThread::msleep(500);
    return window;
}

// Presses Enter in the prepared login window and times it to the game page.
Timing pressEnter(const QString &log)
{
    // xdotool reads its commands from standard input, started and connected to the display before
    // the clock runs: the clock starts as the key is handed over, not as a program starts.
    QProcess key;
    key.start(QStringLiteral("xdotool"), {QStringLiteral("-")});
    if (!key.waitForStarted())
        return {};
    QThread::msleep(200);
    Stopwatch stopwatch(log);
    stopwatch.start();
    key.write("key --delay 0 Return\n");
    // Nothing runs an event loop here: hand the bytes over now.
    key.waitForBytesWritten(1000);
    key.closeWriteChannel();
    const Timing timing = stopwatch.waitForPage();
    key.waitForFinished(5000);
    return timing;
}

void endLauncher(QProcess &launcher)
{
    // Ended from outside, so that a browser it started keeps running.
    launcher.terminate();
    if (!launcher.waitForFinished(5000))
        launcher.kill();
    launcher.waitForFinished();
}

// The processes below these (children, their children ...) and these, found through /proc.
QList<pid_t> processTrees(const QList<pid_t> &roots)
{
    QMultiHash<pid_t, pid_t> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toInt(&number));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, so read after the last ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.insert(pid_t(fields[1].toInt()), pid);
    }
    QList<pid_t> tree = roots;
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.values(tree[i]);
    return tree;
}

// What the processes take of the memory (their Pss summed), in MiB.
double proportionalMemoryMiB(const QList<pid_t> &pids)
{
    qint64 kib = 0;
    for (const pid_t pid : pids) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                kib += line.mid(4).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return kib / 1024.0;
}

// How long the launcher stays open, once the browser it started ahead has its window, before Enter.
constexpr int OpenForAWhileMs = 3000;

// A first login of a launcher that has been open for a while: the browser it started ahead takes
// the post. memory: the idle browser's PSS just before Enter (MiB), or -1.
Timing prestartedLogin(const Programs &programs, const QString &sites, const QString &log, double *memory)
{
    Session session(sites);
    QProcess launcher;
    Timing elapsed;
    if (!prepareLogin(session, launcher, programs.launcher(), log).isEmpty()) {
        QElapsedTimer clock;
        clock.start();
        while (!session.browserWindowExists() && clock.elapsed() < TimeoutMs)
            QThread::msleep(20);
        QThread::msleep(OpenForAWhileMs);
        const QList<pid_t> browsers = programs.browsers();
        *memory = browsers.size() == 1 ? proportionalMemoryMiB(processTrees(browsers)) : -1;
        if (session.browserWindowExists() && browsers.size() == 1)
            elapsed = pressEnter(log);
    }
    programs.endBrowsers();
    launcher.kill();
    launcher.waitForFinished();
    return elapsed;
}

// A cold login: no browser runs, and none was started ahead; the launcher starts one.
Timing coldLogin(const Programs &programs, const QString &sites, const QString &log)
{
    Session session(sites);
    session.setLauncherSetting(QStringLiteral("Prestart"), QStringLiteral("0"));
    QProcess launcher;
    Timing elapsed;
    if (!prepareLogin(session, launcher, programs.launcher(), log).isEmpty())
        elapsed = pressEnter(log);
    programs.endBrowsers();
    launcher.kill();
    launcher.waitForFinished();
    return elapsed;
}

// A warm login: a new launcher in the session whose browser still runs from an earlier login.
Timing warmLogin(const Session &session, const Programs &programs, const QString &log)
{
    QProcess launcher;
    Timing elapsed;
    if (!prepareLogin(session, launcher, programs.launcher(), log).isEmpty())
        elapsed = pressEnter(log);
    // The login window unloads itself after the request.
    QThread::msleep(300);
    endLauncher(launcher);
    return elapsed;
}

Timing coldAnchor(const QString &url, const QString &sites, const QString &log)
{
    Session session(sites);
    QProcess anchor;
    Stopwatch stopwatch(log);
    stopwatch.start();
    session.start(anchor, QCoreApplication::applicationFilePath(), {QStringLiteral("--anchor"), url});
    const Timing timing = stopwatch.waitForPage();
    anchor.kill();
    anchor.waitForFinished();
    return timing;
}

// Tells a running anchor to post and times it to the page painted.
Timing anchorPosts(QProcess &anchor, const QString &log)
{
    Stopwatch stopwatch(log);
    stopwatch.start();
    anchor.write("post\n");
    anchor.waitForBytesWritten(1000);
    return stopwatch.waitForPage();
}

// The unseen bare view, left for as long as the browser started ahead waits for its login.
Timing unseenAnchor(const QString &url, const QString &sites, const QString &log)
{
    Session session(sites);
    QProcess anchor;
    session.start(anchor, QCoreApplication::applicationFilePath(), {QStringLiteral("--anchor-unseen"), url}, true);
    Timing timing;
    if (anchor.waitForReadyRead(TimeoutMs) && anchor.readLine().trimmed() == "ready") {
        QThread::msleep(OpenForAWhileMs);
        timing = anchorPosts(anchor, log);
    }
    anchor.kill();
    anchor.waitForFinished();
    return timing;
}

template <typename Value>
double median(const std::vector<Timing> &timings, Value value)
{
    std::vector<double> values;
    for (const Timing &timing : timings)
        values.push_back(value(timing));
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

double painted(const Timing &timing)
{
    return timing.painted;
}

double posted(const Timing &timing)
{
    return timing.posted;
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

} // namespace

int main(int argc, char *argv[])
{
    bench::AnswerHelp(argc, argv,
                      "usage: bench_login [RUNS]\n"
                      "Enter in the launcher's password box to the game page painted in tvb, with no browser\n"
                      "running and Prestart=0 (cold), as the first login of a launcher open for a while (its\n"
                      "browser started ahead), and with a browser running (warm), beside a bare QWebEngineView\n"
                      "started on the same post, a running one posting again and one made ahead unseen, shown\n"
                      "with the post (the anchors); RUNS of each (7), medians. Also the idle browser started\n"
                      "ahead's memory (PSS).\n");
    if (argc > 2 && qstrcmp(argv[1], "--anchor") == 0)
        return runAnchor(argc, argv, QString::fromLocal8Bit(argv[2]), false);
    if (argc > 2 && qstrcmp(argv[1], "--anchor-unseen") == 0)
        return runUnseenAnchor(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc > 2 && qstrcmp(argv[1], "--anchor-again") == 0)
        return runAnchor(argc, argv, QString::fromLocal8Bit(argv[2]), true);

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("requests.jsonl"));
    QProcess site;
    site.start(Bin + QStringLiteral("/gamesite"),
               {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--log"), log});
    if (!site.waitForReadyRead(10000)) {
        std::fprintf(stderr, "bench_login: the game site did not start\n");
        return 1;
    }
    const QString address = QString::fromLatin1(site.readLine()).trimmed();
    const QString sites = dir.filePath(QStringLiteral("sites.ini"));
    QFile file(sites);
    file.open(QIODevice::WriteOnly);
    file.write("[Sites]\nGame=" + address.toUtf8() + "\nGameDomain=127.0.0.1\nCommunity=" + address.toUtf8()
               + "/community\nVote=" + address.toUtf8() + "/vote\nSearch=" + address.toUtf8() + "/search?q=\n");
    file.close();
    const QString page = address + QStringLiteral("/tqchar.asp");
    Programs programs;
    if (!programs.copy()) {
        std::fprintf(stderr, "bench_login: the programs could not be copied\n");
        return 1;
    }

    std::vector<Timing> cold, coldBare, ahead, unseenBare, warm, warmBare;
    std::vector<double> aheadMemory;
    for (int run = 0; run < runs; ++run) {
        cold.push_back(coldLogin(programs, sites, log));
        coldBare.push_back(coldAnchor(page, sites, log));
        aheadMemory.push_back(-1);
        ahead.push_back(prestartedLogin(programs, sites, log, &aheadMemory.back()));
        unseenBare.push_back(unseenAnchor(page, sites, log));
        std::printf(
            "cold run %d: tvb %.1f ms (post at %.0f ms) | bare engine view started on the post %.1f ms (post at "
            "%.0f ms) | first login, browser started ahead %.1f ms (post at %.0f ms; idle browser %.1f MiB PSS) | "
            "bare view made ahead unseen, shown with the post %.1f ms (post at %.0f ms)\n",
            run + 1, cold.back().painted, cold.back().posted, coldBare.back().painted, coldBare.back().posted,
            ahead.back().painted, ahead.back().posted, aheadMemory.back(), unseenBare.back().painted,
            unseenBare.back().posted);
        std::fflush(stdout);
    }

    // The warm series: one browser, left running by a first login that is not counted, and one bare
    // view, running since it showed the post once.
    Session session(sites);
    {
        QProcess first;
        if (prepareLogin(session, first, programs.launcher(), log).isEmpty() || pressEnter(log).painted < 0) {
            std::fprintf(stderr, "bench_login: the first login for the warm series failed\n");
            programs.endBrowsers();
            return 1;
        }
        QThread::msleep(300);
        endLauncher(first);
    }
    Session anchorSession(sites);
    QProcess anchor;
    {
        Stopwatch stopwatch(log);
        stopwatch.start();
        anchorSession.start(anchor, QCoreApplication::applicationFilePath(), {QStringLiteral("--anchor-again"), page});
        if (stopwatch.waitForPage().painted < 0) {
            std::fprintf(stderr, "bench_login: the running bare view did not show the page\n");
            programs.endBrowsers();
            return 1;
        }
    }
    for (int run = 0; run < runs; ++run) {
        warm.push_back(warmLogin(session, programs, log));
        QThread::msleep(500);
        warmBare.push_back(anchorPosts(anchor, log));
        QThread::msleep(500);
        std::printf("warm run %d: tvb %.1f ms (post at %.0f ms) | running bare engine view posting again %.1f ms (post "
                    "at %.0f ms)\n",
                    run + 1, warm.back().painted, warm.back().posted, warmBare.back().painted, warmBare.back().posted);
        std::fflush(stdout);
    }
    programs.endBrowsers();
    anchor.kill();
    anchor.waitForFinished();
    site.kill();
    site.waitForFinished();

    const double coldMs = median(cold, painted), coldBareMs = median(coldBare, painted);
    const double aheadMs = median(ahead, painted), unseenBareMs = median(unseenBare, painted);
    std::vector<double> memory = aheadMemory;
    std::sort(memory.begin(), memory.end());
    const double aheadMiB = memory.empty() ? -1 : memory[memory.size() / 2];
    const double warmMs = median(warm, painted), warmBareMs = median(warmBare, painted);
    const double coldRatio = coldBareMs > 0 ? coldMs / coldBareMs : 0;
    const double warmRatio = warmBareMs > 0 ? warmMs / warmBareMs : 0;
    std::printf("Enter in the launcher to the game page painted in tvb, median of %d runs (in brackets: until the post "
                "reached the site):\n",
                runs);
    std::printf("  cold (no browser running, Prestart=0): tvb %.1f ms (%.0f) | anchor (bare QWebEngineView started on "
                "the post) %.1f ms (%.0f) | ratio %.2f\n",
                coldMs, median(cold, posted), coldBareMs, median(coldBare, posted), coldRatio);
    std::printf(
        "  first login, launcher open for a while (browser started ahead): tvb %.1f ms (%.0f) | anchor (running "
        "bare view posting again) %.1f ms | ratio %.2f; the idle browser started ahead: %.1f MiB PSS\n",
        aheadMs, median(ahead, posted), warmBareMs, warmBareMs > 0 ? aheadMs / warmBareMs : 0, aheadMiB);
    std::printf("  the same beside a bare view made ahead, unseen, shown with the post: tvb %.1f ms | anchor %.1f ms "
                "(%.0f) | ratio %.2f\n",
                aheadMs, unseenBareMs, median(unseenBare, posted), unseenBareMs > 0 ? aheadMs / unseenBareMs : 0);
    std::printf("  warm (browser running):    tvb %.1f ms (%.0f) | anchor (running bare view posting again) %.1f ms "
                "(%.0f) | ratio %.2f\n",
                warmMs, median(warm, posted), warmBareMs, median(warmBare, posted), warmRatio);
    std::printf(
        "goals: cold <= 1000 ms %s; cold <= 1.3x its anchor %s; first login <= 1.3x the warm anchor %s; warm <= "
        "1.2x its anchor %s\n",
        verdict(coldMs > 0 && coldMs <= 1000), verdict(coldMs > 0 && coldRatio <= 1.3),
        verdict(aheadMs > 0 && warmBareMs > 0 && aheadMs / warmBareMs <= 1.3), verdict(warmMs > 0 && warmRatio <= 1.2));
    if (coldMs <= 0 || coldBareMs <= 0 || warmMs <= 0 || warmBareMs <= 0 || aheadMs <= 0)
        return 1;
    bench::PrintSummary("login, no browser running (Prestart=0): Enter to game painted", coldMs, coldBareMs, "ms",
                        {1.3, 1000});
    bench::PrintSummary("first login, launcher open for a while: Enter to game painted", aheadMs, warmBareMs, "ms",
                        {1.3, 0});
    bench::PrintSummary("first login, beside a bare view made ahead unseen and shown with the post", aheadMs,
                        unseenBareMs, "ms");
    bench::PrintSummary("tvb started ahead, idle: memory (PSS)", aheadMiB, 0, "MiB");
    bench::PrintSummary("login, browser running: Enter to game painted", warmMs, warmBareMs, "ms", {1.2, 0});
    return 0;
}
