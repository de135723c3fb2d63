#pragma once

// What a recording of the null sink's monitor holds: loudness and the dominant frequency of signed
// 16-bit mono samples.

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace soundcheck {

inline const qint16 *samplesOf(const QByteArray &pcm)
{
    return reinterpret_cast<const qint16 *>(pcm.constData());
}

// Runs the event loop for a while. Sound needs a loop that waits for its events: QTest::qWait's
// polling between naps starves the audio output and the recorder alike.
inline void run(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the condition holds (true) or the time is up (false).
template <typename Condition>
bool runUntil(Condition condition, int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() >= milliseconds)
            return false;
        run(20);
    }
    return true;
}

// Root mean square, 0..32768.
inline double rms(const QByteArray &pcm)
{
    const qsizetype n = pcm.size() / 2;
    if (n == 0)
        return 0;
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(samplesOf(pcm)[i]) * samplesOf(pcm)[i];
    return std::sqrt(sum / double(n));
}

// The frequency among from..to (in steps) with the most power (Goertzel at each).
inline int dominantFrequency(const QByteArray &pcm, int rate, int from = 100, int to = 2000, int step = 2)
{
    const qsizetype n = pcm.size() / 2;
    int best = 0;
    double bestPower = -1;
    for (int f = from; f <= to; f += step) {
        const double coefficient = 2 * std::cos(2 * M_PI * f / rate);
        double s1 = 0, s2 = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const double s0 = samplesOf(pcm)[i] + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = f;
        }
    }
    return best;
}

// A stretch of one tone (0: silence) and how long it lasted.
struct ToneRun
{
    int tone;
    int milliseconds;
};

// What was heard, in order: each `frameMs` of the recording is silence when quieter than `quiet`
// (root mean square), else the loudest of `tones`; neighbouring frames of one tone make one run.
inline QList<ToneRun> toneRuns(const QByteArray &pcm, int rate, const QList<int> &tones, int frameMs = 10,
                               double quiet = 300)
{
    const qsizetype frame = qsizetype(rate) * frameMs / 1000;
    QList<ToneRun> runs;
    for (qsizetype start = 0; (start + frame) * 2 <= pcm.size(); start += frame) {
        const QByteArray piece = pcm.mid(start * 2, frame * 2);
        int tone = 0;
        if (rms(piece) >= quiet) {
            double loudest = -1;
            for (int candidate : tones) {
                const double coefficient = 2 * std::cos(2 * M_PI * candidate / rate);
                double s1 = 0, s2 = 0;
                for (qsizetype i = 0; i < frame; ++i) {
                    const double s0 = samplesOf(piece)[i] + coefficient * s1 - s2;
                    s2 = s1;
                    s1 = s0;
                }
                const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
                if (power > loudest) {
                    loudest = power;
                    tone = candidate;
                }
            }
        }
        if (!runs.isEmpty() && runs.last().tone == tone)
            runs.last().milliseconds += frameMs;
        else
            runs.append({tone, frameMs});
    }
    return runs;
}

// One track of a recording: how much of its tone was heard, and the silence before its first sound
// since the last sound of the track before (0 when they overlapped).
struct HeardTrack
{
    int milliseconds = 0;
    int gapBefore = 0;
};

// Splits what was heard into tracks of the tones in `order` (neighbours different), or nothing when
// they were not heard in that order. A track is found by its long stretches of its tone; every other
// sound of a tone counts for the track of that tone nearest to it in time, so that the end of one
// track heard over the start of the next, or a moment of silence inside a track, loses nothing.
inline QList<HeardTrack> heardTracks(const QList<ToneRun> &runs, const QList<int> &order, int longRun = 300)
{
    struct Span
    {
        int tone, from, to;
    };
    QList<Span> spans, anchors;
    int at = 0;
    for (const ToneRun &run : runs) {
        spans.append({run.tone, at, at + run.milliseconds});
        if (run.tone != 0 && run.milliseconds >= longRun) {
            if (!anchors.isEmpty() && anchors.last().tone == run.tone)
                anchors.last().to = at + run.milliseconds;
            else
                anchors.append({run.tone, at, at + run.milliseconds});
        }
        at += run.milliseconds;
    }
    if (anchors.size() != order.size())
        return {};
    for (qsizetype k = 0; k < order.size(); ++k) {
        if (anchors[k].tone != order[k])
            return {};
    }
    QList<HeardTrack> tracks(order.size());
    QList<int> first(order.size(), -1), last(order.size(), -1);
    for (const Span &span : spans) {
        if (span.tone == 0)
            continue;
        qsizetype nearest = -1;
        int distance = 0;
        for (qsizetype k = 0; k < order.size(); ++k) {
            if (order[k] != span.tone)
                continue;
            const int d = span.to <= anchors[k].from   ? anchors[k].from - span.to
                          : span.from >= anchors[k].to ? span.from - anchors[k].to
                                                       : 0;
            if (nearest < 0 || d < distance) {
                nearest = k;
                distance = d;
            }
        }
        tracks[nearest].milliseconds += span.to - span.from;
        if (first[nearest] < 0)
            first[nearest] = span.from;
        last[nearest] = span.to;
    }
    for (qsizetype k = 1; k < order.size(); ++k)
        tracks[k].gapBefore = std::max(0, first[k] - last[k - 1]);
    return tracks;
}

// Records a PulseAudio source (a sink's monitor) as 16-bit mono at `rate` while it runs.
class Recording
{
public:
    Recording(const QString &server, const QString &source, int rate)
    {
        m_parec.start(QStringLiteral("parec"),
                      {QStringLiteral("--server=") + server, QStringLiteral("--device=") + source,
                       QStringLiteral("--raw"), QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                       QStringLiteral("--rate=") + QString::number(rate), QStringLiteral("--latency-msec=20")});
    }
    ~Recording()
    {
        m_parec.kill();
        m_parec.waitForFinished(2000);
    }
    bool started() { return m_parec.waitForStarted(5000); }
    // What arrived since the last take.
    QByteArray take() { return m_parec.readAllStandardOutput(); }

private:
    QProcess m_parec;
};

} // namespace soundcheck
