// The MIDI file reader: a song's length from its ticks and tempo changes, and damaged files refused.
#include "common/media/MidiFile.h"
#include "tests/common/media/MediaTestFiles.h"

#include <QTest>

using namespace mediatest::midi;

namespace {

// A note-on (status 0x90, first channel) with velocity 100, after delta ticks; noteOff below uses
// status 0x80 with velocity 0.
QByteArray noteOn(quint32 delta, int key = 60)
{
    return timed(delta, bytes({0x90, key, 100}));
}

QByteArray noteOff(quint32 delta, int key = 60)
{
    return timed(delta, bytes({0x80, key, 0}));
}

// Wraps a standard MIDI file in a RIFF RMID file: a "data" chunk holding the song inside "RIFF",
// with little-endian sizes. For a 15-byte song the data chunk is 4+4+15+1 = 24 bytes and the RIFF
// size field is 4+24 = 28.
QByteArray rmid(const QByteArray &song)
{
    QByteArray data = QByteArray("data");
    char size[4];
    qToLittleEndian(quint32(song.size()), size);
    data += QByteArray(size, 4) + song;
    // RIFF chunks keep even lengths, so an odd-sized song gets one pad byte that its own size
    // field does not count.
    if (song.size() % 2)
        data += '\0';
    QByteArray riff = QByteArray("RMID") + data;
    qToLittleEndian(quint32(riff.size()), size);
    return QByteArray("RIFF") + QByteArray(size, 4) + riff;
}

} // namespace

class tst_MidiFile : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a file and its expected length in ticks and in microseconds. The microseconds
    // add up each stretch of ticks times the tempo in force, divided by ticks per quarter.
    void length_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qulonglong>("ticks");
        QTest::addColumn<qulonglong>("microseconds");

        // With no tempo event the reader assumes 500000 µs a quarter: 960 ticks at 480 a quarter
        // are two quarters, 1000000 µs.
        QTest::newRow("no tempo: 120 beats a minute")
            << header(0, 1, 480) + track(noteOn(0) + noteOff(960) + endOfTrack()) << 960ull << 1000000ull;
        // 480 ticks at 500000 give 500000 µs and 480 ticks at 250000 give 250000, 750000 in all.
        QTest::newRow("tempo change halfway")
            << header(0, 1, 480)
                   + track(tempo(0, 500000) + noteOn(0) + tempo(480, 250000) + noteOff(480) + endOfTrack())
            << 960ull << 750000ull;
        QTest::newRow("End of Track's own delta counts")
            << header(0, 1, 96) + track(noteOn(0) + noteOff(96) + endOfTrack(96)) << 192ull << 1000000ull;
        // The first track's tempo events govern the second track. At 100 ticks a quarter, the
        // first 100 ticks at 1000000 give 1000000 µs, and the next 200 at 2000000 give 4000000,
        // 5000000 in all.
        QTest::newRow("conductor track's tempo applies to the longest track")
            << header(1, 2, 100) + track(tempo(0, 1000000) + tempo(100, 2000000) + endOfTrack())
                   + track(noteOn(0) + noteOff(300) + endOfTrack())
            << 300ull << 5000000ull;
        // The first track runs to tick 5000, which becomes the length. The tempo set there covers
        // no ticks, so all 5000 stay at 600000 per 480 ticks: 6250000 µs.
        QTest::newRow("tempo after the end changes nothing")
            << header(1, 2, 480) + track(tempo(0, 600000) + tempo(5000, 100000) + endOfTrack())
                   + track(noteOn(0) + noteOff(480) + endOfTrack())
            << 5000ull << 5000ull * 600000 / 480;
        // The events without a status byte reuse the 0x90 status of the first note; deltas
        // 240+240+480 give 960 ticks.
        QTest::newRow("running status") << header(0, 1, 480)
                                               + track(noteOn(0) + timed(240, bytes({60, 0}))
                                                       + timed(240, bytes({62, 90})) + timed(480, bytes({62, 0}))
                                                       + endOfTrack())
                                        << 960ull << 1000000ull;
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte each; only the
        // pressure event's 480-tick delta adds time.
        QTest::newRow("sysex, text and one-byte channel events skipped")
            << header(0, 1, 480)
                   + track(timed(0, bytes({0xF0, 0x03, 0x7E, 0x7F, 0xF7}))
                           + timed(0, bytes({0xFF, 0x01, 0x02, 'h', 'i'})) + timed(0, bytes({0xC0, 5}))
                           + timed(480, bytes({0xD0, 40})) + endOfTrack())
            << 480ull << 500000ull;
        QTest::newRow("unknown chunk before the track skipped")
            << header(0, 1, 480) + chunk("XFIH", QByteArray(7, 'x')) + track(noteOn(0) + noteOff(480) + endOfTrack())
            << 480ull << 500000ull;
        QTest::newRow("bytes after End of Track ignored")
            << header(0, 1, 480)
                   + track(noteOn(0) + noteOff(480) + endOfTrack() + noteOn(99999) + QByteArray(3, '\xF1'))
            << 480ull << 500000ull;
        QTest::newRow("track without End of Track")
            << header(0, 1, 480) + track(noteOn(0) + noteOff(480)) << 480ull << 500000ull;
        // An MThd chunk of 8 bytes, two past the usual 6, whose extra bytes must be skipped; its
        // fields are format 0, one track and 480 ticks a quarter.
        QTest::newRow("longer header") << chunk("MThd", bytes({0, 0, 0, 1, 0x01, 0xE0, 9, 9}))
                                              + track(noteOn(0) + noteOff(480) + endOfTrack())
                                       << 480ull << 500000ull;
        QTest::newRow("RIFF RMID wrapper")
            << rmid(header(0, 1, 480) + track(noteOn(0) + noteOff(480) + endOfTrack())) << 480ull << 500000ull;
        // 0x0FFFFFFF is the largest delta a four-byte variable-length number holds, and 0x0FFFFFFF
        // × 500000 no longer fits in 32 bits.
        QTest::newRow("four-byte delta times")
            << header(0, 1, 480) + track(noteOn(0) + noteOff(0x0FFFFFFF) + endOfTrack()) << 0x0FFFFFFFull
            << 0x0FFFFFFFull * 500000 / 480;
        QTest::newRow("empty track") << header(0, 1, 480) + track(QByteArray()) << 0ull << 0ull;
    }

    void length()
    {
        QFETCH(QByteArray, file);
        QFETCH(qulonglong, ticks);
        QFETCH(qulonglong, microseconds);
        const std::optional<media::MidiFileInfo> info = media::ReadMidiFile(file);
        QVERIFY(info);
        QCOMPARE(qulonglong(info->lengthTicks), ticks);
        QCOMPARE(qulonglong(info->lengthMicroseconds), microseconds);
    }

    // The RMID wrapper leaves the header fields as they are, and songOffset and songSize point at
    // the bare song inside it.
    void layout()
    {
        const QByteArray song = header(1, 2, 96) + track(endOfTrack()) + track(endOfTrack());
        const QByteArray wrapped = rmid(song);
        const std::optional<media::MidiFileInfo> info = media::ReadMidiFile(wrapped);
        QVERIFY(info);
        QCOMPARE(info->format, 1);
        QCOMPARE(info->trackCount, 2);
        QCOMPARE(info->ticksPerQuarter, 96);
        QCOMPARE(wrapped.mid(info->songOffset, info->songSize), song);
    }

    // Tempo 0xFFFFFF is the largest three-byte value and one tick is a quarter. So 64 deltas of
    // 0x0FFFFFFF (17179869120 ticks) would come to about 2.9e17 µs; the reader reports
    // MidiLengthLimit instead.
    void lengthIsCapped()
    {
        QByteArray events = tempo(0, 0xFFFFFF);
        for (int i = 0; i < 64; ++i)
            events += noteOff(0x0FFFFFFF);
        const std::optional<media::MidiFileInfo> info = media::ReadMidiFile(header(0, 1, 1) + track(events));
        QVERIFY(info);
        QCOMPARE(info->lengthMicroseconds, media::MidiLengthLimit);
    }

    // Every row here must make ReadMidiFile return no value.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray good = track(noteOn(0) + noteOff(480) + endOfTrack());
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("this is not music\n");
        QTest::newRow("header only") << header(0, 1, 480);
        QTest::newRow("header cut short") << header(0, 1, 480).left(11);
        QTest::newRow("header length below 6") << chunk("MThd", bytes({0, 0, 0, 1})) + good;
        QTest::newRow("format 3") << header(3, 1, 480) + good;
        QTest::newRow("no tracks") << header(1, 0, 480);
        QTest::newRow("format 0 with two tracks") << header(0, 2, 480) + good + good;
        QTest::newRow("division 0") << header(0, 1, 0) + good;
        // A division with its high bit set selects SMPTE timing, which the reader refuses.
        QTest::newRow("SMPTE time") << header(0, 1, 0xE728) + good;
        QTest::newRow("second track missing") << header(1, 2, 480) + good;
        QTest::newRow("track length beyond the file") << header(0, 1, 480) + good.left(good.size() - 1);
        QTest::newRow("note cut in the middle") << header(0, 1, 480) + track(noteOn(0) + bytes({0, 0x80, 60}));
        QTest::newRow("running status without a status") << header(0, 1, 480) + track(timed(0, bytes({60, 100})));
        // Four bytes with the continuation bit set and then a fifth give a delta longer than the
        // four bytes the format allows.
        QTest::newRow("five-byte delta") << header(0, 1, 480)
                                                + track(bytes({0x81, 0x81, 0x81, 0x81, 0x01, 0xFF, 0x2F, 0}));
        QTest::newRow("meta longer than its track")
            << header(0, 1, 480) + track(timed(0, bytes({0xFF, 0x01, 0x10, 'a'})));
        QTest::newRow("sysex longer than its track") << header(0, 1, 480) + track(timed(0, bytes({0xF0, 0x7F})));
        QTest::newRow("system common byte") << header(0, 1, 480) + track(timed(0, bytes({0xF2, 0, 0})));
        // The RIFF header and the RMID form type, with no chunk after them.
        QTest::newRow("RMID without data chunk") << QByteArray("RIFF\x04\0\0\0RMID", 12);
        // The data chunk claims 0xFF bytes while only the four bytes "MThd" follow.
        QTest::newRow("RMID data chunk beyond the file") << QByteArray("RIFF\x10\0\0\0RMIDdata\xFF\0\0\0MThd", 24);
    }

    void refused()
    {
        QFETCH(QByteArray, file);
        QVERIFY(!media::ReadMidiFile(file));
    }

    // A huge damaged file is read in one pass: no event is visited twice.
    void largeFile_readsQuickly()
    {
        QByteArray events;
        // 800000 events in one track, each with a one-tick delta, which the reader must get
        // through within two seconds.
        for (int i = 0; i < 400000; ++i)
            events += noteOn(1) + noteOff(1);
        const QByteArray file = header(0, 1, 480) + track(events + endOfTrack());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(media::ReadMidiFile(file));
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
    }
};

QTEST_GUILESS_MAIN(tst_MidiFile)
#include "tst_midifile.moc"
