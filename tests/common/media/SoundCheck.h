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
template<typename Condition>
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

// Records a PulseAudio source (a sink's monitor) as 16-bit mono at `rate` while it runs.
class Recording
{
public:
    Recording(const QString &server, const QString &source, int rate)
    {
        m_parec.start(QStringLiteral("parec"),
            { QStringLiteral("--server=") + server, QStringLiteral("--device=") + source, QStringLiteral("--raw"),
                QStringLiteral("--format=s16le"), QStringLiteral("--channels=1"),
                QStringLiteral("--rate=") + QString::number(rate), QStringLiteral("--latency-msec=20") });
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
