#pragma once

// Music files for the tests, made where the test runs: WAV and MIDI files written byte by byte, MP3
// and WMA by ffmpeg, WAV also by sox (Debian's tools, installed by scripts/setup).

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cmath>
#include <initializer_list>

namespace mediatest {

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Runs a tool to its end (at most 60 s); true when it exited with 0.
inline bool runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// A sine tone by ffmpeg, encoded by `codec` (libmp3lame, wmav2 ...).
inline bool ffmpegTone(const QString &path, double seconds, int frequency, const QString &codec)
{
    return runTool(QStringLiteral("ffmpeg"),
                   {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                    QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                    QStringLiteral("sine=frequency=%1:duration=%2:sample_rate=44100").arg(frequency).arg(seconds),
                    QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-c:a"), codec, path});
}

// A sine tone by sox; the format follows the name's extension.
inline bool soxTone(const QString &path, double seconds, int frequency)
{
    return runTool(QStringLiteral("sox"),
                   {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"), QStringLiteral("-c"),
                    QStringLiteral("2"), path, QStringLiteral("synth"), QString::number(seconds),
                    QStringLiteral("sine"), QString::number(frequency)});
}

// 16-bit stereo PCM WAV of a sine tone.
inline QByteArray wavTone(double seconds, double frequency, int rate = 44100)
{
    const int frames = int(std::lround(seconds * rate));
    QByteArray data(qsizetype(frames) * 4, Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(data.data());
    for (int i = 0; i < frames; ++i) {
        const auto value = qint16(std::lround(12000 * std::sin(2 * M_PI * frequency * i / rate)));
        samples[2 * i] = qToLittleEndian(value);
        samples[2 * i + 1] = qToLittleEndian(value);
    }
    QByteArray wav;
    auto le32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto le16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    le32(quint32(36 + data.size()));
    wav.append("WAVEfmt ");
    le32(16);
    le16(1); // PCM
    le16(2);
    le32(quint32(rate));
    le32(quint32(rate * 4));
    le16(4);
    le16(16);
    wav.append("data");
    le32(quint32(data.size()));
    return wav + data;
}

// Standard MIDI File pieces.
namespace midi {

inline QByteArray vlq(quint32 value)
{
    QByteArray bytes(1, char(value & 0x7F));
    while (value >>= 7)
        bytes.prepend(char(0x80 | (value & 0x7F)));
    return bytes;
}

inline QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

inline QByteArray chunk(const char *tag, const QByteArray &data)
{
    char size[4];
    qToBigEndian(quint32(data.size()), size);
    return QByteArray(tag, 4) + QByteArray(size, 4) + data;
}

inline QByteArray header(int format, int tracks, int division)
{
    return chunk("MThd",
                 bytes({format >> 8, format & 0xFF, tracks >> 8, tracks & 0xFF, division >> 8, division & 0xFF}));
}

// Events: each is a delta time and the event's bytes.
inline QByteArray timed(quint32 delta, const QByteArray &data)
{
    return vlq(delta) + data;
}

inline QByteArray tempo(quint32 delta, quint32 microsecondsPerQuarter)
{
    return timed(delta, bytes({0xFF, 0x51, 0x03, int(microsecondsPerQuarter >> 16) & 0xFF,
                               int(microsecondsPerQuarter >> 8) & 0xFF, int(microsecondsPerQuarter) & 0xFF}));
}

inline QByteArray endOfTrack(quint32 delta = 0)
{
    return timed(delta, bytes({0xFF, 0x2F, 0x00}));
}

inline QByteArray track(const QByteArray &events)
{
    return chunk("MTrk", events);
}

// A one-track song: `notes` notes of `key` one after another, each `ticks` long at 480 ticks a
// quarter and the given tempo, on the given General MIDI program.
inline QByteArray song(int notes, quint32 ticks, quint32 microsecondsPerQuarter, int key = 69, int program = 0)
{
    QByteArray events = tempo(0, microsecondsPerQuarter) + timed(0, bytes({0xC0, program}));
    for (int i = 0; i < notes; ++i)
        events += timed(0, bytes({0x90, key, 100})) + timed(ticks, bytes({0x80, key, 0}));
    return header(0, 1, 480) + track(events + endOfTrack());
}

} // namespace midi

} // namespace mediatest
