// CPU time per second of playing: the launcher's engine (command strings over FFmpeg and
// FluidSynth to the audio output) beside the anchors ffplay -nodisp -autoexit (MP3) and
// fluidsynth -ni (MIDI), the same files, the same sound server (a null sink of the benchmark's
// own), in turns. Each player is a process of its own; its CPU time (user + system, all threads), as
// the system counts it, is divided by the time it ran (start-up, the music, and whatever it plays
// after the song, as fluidsynth's reverb tail). fluidsynth's default period of 64 frames costs it
// much system time; the same anchor with a period like the engine's (-z 1024) is printed beside. Then, while the engine
// plays, a registered message is sent to the playing program's status window again and again: the time until its
// answer, median and p99.
//
//   bench_music [seconds] [rounds]      (default 15 s files, 3 rounds; medians are printed)
//   bench_music --play FILE             (the engine's side: a status window that plays FILE)

#include "bench/support/BenchReport.h"
#include "common/media/Mci.h"
#include "common/media/MidiSource.h"
#include "common/platform/windows/StatusWindow.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"
#include "tests/common/media/MediaTestFiles.h"
#include "tests/common/media/NullSink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

const QString PlayerTitle = QStringLiteral("Bench Music Status Bar");

// The engine's side: a program with a status window that plays one file to its end.
int play(QCoreApplication &app, const QString &file)
{
    const platform::StatusWindow window(PlayerTitle,
                                        [](platform::StatusWindow &, platform::UINT, platform::WPARAM wParam,
                                           platform::LPARAM) -> platform::LRESULT { return wParam; });
    const QString device = QLatin1Char('"') + file + QLatin1Char('"');
    if (media::mciSendString(QStringLiteral("open ") + device, nullptr, 0) != 0
        || media::mciSendString(QStringLiteral("play ") + device, nullptr, 0) != 0)
        return 1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        char mode[32] = {};
        media::mciSendString(QStringLiteral("status ") + device + QStringLiteral(" mode"), mode, sizeof mode);
        if (std::strcmp(mode, "playing") != 0)
            app.quit();
    });
    poll.start(250);
    app.exec();
    media::mciSendString(QStringLiteral("close ") + device, nullptr, 0);
    return 0;
}

double childrenCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Run
{
    double cpu = 0; // seconds
    double wall = 0;
    bool ok = false;
};

// Runs a player to its end (it must end within the bound) and counts its CPU time.
Run runPlayer(const QString &program, const QStringList &arguments, int boundMs,
              const std::function<void()> &whilePlaying = {})
{
    Run run;
    const double before = childrenCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.setStandardOutputFile(QProcess::nullDevice());
    player.start(program, arguments);
    if (!player.waitForStarted(10000))
        return run;
    if (whilePlaying)
        whilePlaying();
    if (!player.waitForFinished(boundMs)) {
        player.kill();
        player.waitForFinished(5000);
        return run;
    }
    run.wall = double(clock.elapsed()) / 1000;
    run.cpu = childrenCpuSeconds() - before;
    run.ok = player.exitStatus() == QProcess::NormalExit && player.exitCode() == 0;
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A busy General MIDI song: piano chords, held strings, a walking bass and a drum pattern, 120
// beats a minute, 480 ticks a quarter.
QByteArray busySong(int seconds)
{
    using namespace mediatest::midi;
    std::multimap<quint32, QByteArray> events;
    const auto at = [&events](quint32 tick, std::initializer_list<int> data) { events.emplace(tick, bytes(data)); };
    at(0, {0xC0, 0});
    at(0, {0xC1, 48});
    at(0, {0xC2, 33});
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    const int beats = seconds * 2;
    for (int beat = 0; beat < beats; ++beat) {
        const quint32 t = quint32(beat) * 480;
        const int *chord = chords[(beat / 4) % 4];
        for (int n = 0; n < 3; ++n) {
            at(t, {0x90, chord[n], 80});
            at(t + 400, {0x80, chord[n], 0});
        }
        if (beat % 4 == 0) {
            for (int n = 0; n < 3; ++n) {
                at(t, {0x91, chord[n] - 12, 60});
                at(t + 4 * 480 - 10, {0x81, chord[n] - 12, 0});
            }
        }
        at(t, {0x92, chord[0] - 24 + (beat % 2) * 7, 90});
        at(t + 460, {0x82, chord[0] - 24 + (beat % 2) * 7, 0});
        for (int eighth = 0; eighth < 2; ++eighth) {
            const quint32 e = t + quint32(eighth) * 240;
            at(e, {0x99, 42, 70});
            at(e + 100, {0x89, 42, 0});
        }
        at(t, {0x99, beat % 2 ? 38 : 36, 100});
        at(t + 200, {0x89, beat % 2 ? 38 : 36, 0});
    }
    QByteArray track = tempo(0, 500000);
    quint32 last = 0;
    for (const auto &[tick, data] : events) {
        track += timed(tick - last, data);
        last = tick;
    }
    track += endOfTrack(std::max(quint32(beats) * 480, last) - last);
    return header(0, 1, 480) + mediatest::midi::track(track);
}

struct Latency
{
    double median = 0;
    double p99 = 0;
    int count = 0;
};

// Sends the registered message to the playing program's status window every 20 ms while it plays.
Latency measureAnswers(int forMs)
{
    std::vector<double> ms;
    platform::WindowHandle window;
    QElapsedTimer clock;
    clock.start();
    while (!(window = platform::FindWindow(PlayerTitle)) && clock.elapsed() < 10000)
        QThread::msleep(10);
    const platform::UINT message = platform::RegisterWindowMessage(protocol::TestMessageName);
    QThread::msleep(1000); // the music is under way
    while (window && clock.elapsed() < forMs) {
        QElapsedTimer one;
        one.start();
        const platform::SendResult sent = platform::TrySendMessage(window, message, protocol::MessageCode::Heartbeat,
                                                                   0);
        if (!sent.delivered())
            break;
        ms.push_back(double(one.nsecsElapsed()) / 1e6);
        QThread::msleep(20);
    }
    Latency latency;
    latency.count = int(ms.size());
    if (!ms.empty()) {
        std::sort(ms.begin(), ms.end());
        latency.median = ms[ms.size() / 2];
        latency.p99 = ms[std::min(ms.size() - 1, std::size_t(double(ms.size()) * 0.99))];
    }
    return latency;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::AnswerHelp(argc, argv,
                      "usage: bench_music [SECONDS [ROUNDS]]\n"
                      "CPU per second of playing an MP3 and a MIDI file of SECONDS (15) through the command\n"
                      "strings on a PulseAudio null sink, beside ffplay and fluidsynth on the same files (the\n"
                      "anchors), ROUNDS (3); and how fast a status window answers while the music plays.\n");
    QCoreApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--play") == 0)
        return play(app, QString::fromLocal8Bit(argv[2]));
    const int seconds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QTemporaryDir folder;
    NullSink sink;
    QString error;
    if (!folder.isValid() || !sink.start(&error)) {
        std::fprintf(stderr, "bench_music: no null sink: %s\n", qPrintable(error));
        return 1;
    }
    qputenv("SDL_AUDIODRIVER", "pulseaudio"); // ffplay's output goes to the same server
    const QString mp3 = folder.filePath(QStringLiteral("music.mp3"));
    const QString mid = folder.filePath(QStringLiteral("music.mid"));
    const QString chord = QStringLiteral("aevalsrc=0.2*sin(2*PI*220*t)+0.2*sin(2*PI*277.2*t)+0.2*sin(2*PI*329.6*t)"
                                         "+0.05*random(0):s=44100:d=%1")
                              .arg(seconds);
    if (!mediatest::runTool(QStringLiteral("ffmpeg"),
                            {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                             QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             chord, QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"),
                             QStringLiteral("libmp3lame"), QStringLiteral("-b:a"), QStringLiteral("192k"), mp3})
        || !mediatest::writeFile(mid, busySong(seconds))) {
        std::fprintf(stderr, "bench_music: the music files could not be made (ffmpeg?)\n");
        return 1;
    }
    const QString soundFont = media::MidiSource::SoundFontPath();
    const QString self = QCoreApplication::applicationFilePath();
    const int bound = (seconds + 30) * 1000;

    struct Player
    {
        const char *name;
        QString program;
        QStringList arguments;
        std::vector<double> cpuPerSecond;
        bool failed = false;
    };
    std::vector<Player> players {
        {"MP3 engine", self, {QStringLiteral("--play"), mp3}, {}},
        {"MP3 ffplay -nodisp -autoexit",
         QStringLiteral("ffplay"),
         {QStringLiteral("-nodisp"), QStringLiteral("-autoexit"), QStringLiteral("-loglevel"), QStringLiteral("quiet"),
          mp3},
         {}},
        {"MIDI engine", self, {QStringLiteral("--play"), mid}, {}},
        {"MIDI fluidsynth -ni",
         QStringLiteral("fluidsynth"),
         {QStringLiteral("-ni"), QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("pulseaudio"),
          QStringLiteral("-r"), QStringLiteral("44100"), soundFont, mid},
         {}},
        {"MIDI engine", self, {QStringLiteral("--play"), mid}, {}},
        {"MIDI fluidsynth -ni -z 1024",
         QStringLiteral("fluidsynth"),
         {QStringLiteral("-ni"), QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("pulseaudio"),
          QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-z"), QStringLiteral("1024"), soundFont, mid},
         {}},
    };
    for (int round = 0; round < rounds; ++round) {
        for (Player &player : players) {
            const Run run = runPlayer(player.program, player.arguments, bound);
            if (!run.ok) {
                player.failed = true;
                continue;
            }
            player.cpuPerSecond.push_back(run.cpu / run.wall);
            std::fprintf(stderr, "round %d %-30s cpu %.3f s, wall %.1f s\n", round + 1, player.name, run.cpu, run.wall);
        }
    }

    Latency answers[2];
    for (int i = 0; i < 2; ++i) {
        const QString &file = i == 0 ? mp3 : mid;
        runPlayer(self, {QStringLiteral("--play"), file}, bound,
                  [&answers, i, seconds] { answers[i] = measureAnswers((seconds - 2) * 1000); });
    }

    std::printf("%d s files, null sink, median of %d rounds: CPU seconds per second of playing\n", seconds, rounds);
    bool failed = false;
    for (std::size_t i = 0; i < players.size(); i += 2) {
        const Player &engine = players[i];
        const Player &anchor = players[i + 1];
        failed = failed || engine.failed || anchor.failed;
        const double ours = median(engine.cpuPerSecond);
        const double theirs = median(anchor.cpuPerSecond);
        std::printf("  %-30s %8.4f\n  %-30s %8.4f\n  %-30s %8.2fx (goal: at most 1.2x)\n", engine.name, ours,
                    anchor.name, theirs, "ratio engine / anchor", theirs > 0 ? ours / theirs : 0.0);
        if (!engine.failed && !anchor.failed) {
            const std::string what = std::string("music: CPU per second, ") + engine.name + " vs " + anchor.name;
            bench::PrintSummary(what.c_str(), ours, theirs, "s/s", {1.2, 0});
        }
    }
    for (int i = 0; i < 2; ++i) {
        std::printf("status window answer while playing %s: %d messages, median %.3f ms, p99 %.3f ms (goal: median "
                    "at most 5 ms)\n",
                    i == 0 ? "MP3" : "MIDI", answers[i].count, answers[i].median, answers[i].p99);
        failed = failed || answers[i].count == 0;
        if (answers[i].count > 0)
            bench::PrintSummary(i == 0 ? "launcher answers while playing MP3 (median)"
                                       : "launcher answers while playing MIDI (median)",
                                answers[i].median, 0, "ms", {0, 5});
    }
    if (failed)
        std::fprintf(stderr, "bench_music: a player failed (see above)\n");
    return failed ? 1 : 0;
}
