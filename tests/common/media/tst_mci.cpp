// The command-string interpreter on real files made here: lengths, answers, error numbers, and the
// decoders run to the end of good and damaged files. No sound server: devices play on their clock.
#include "common/media/Mci.h"
#include "common/media/MediaFile.h"
#include "tests/common/media/MediaTestFiles.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace media;

namespace {

// Wraps a path in double quotes so that a name with blanks reaches the interpreter as one device
// name. Quotes inside the path are left as they are, which is why the quote test builds its
// doubled name by hand.
QString quoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// The most this process has held in memory (its peak resident set) since the last reset, in bytes.
void resetPeakMemory()
{
    // On Linux, writing "5" to this file resets the kernel's peak resident set (VmHWM) to the
    // current one. When the file cannot be opened, nothing is reset, and the next reading is the
    // peak since the process began.
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

qint64 peakMemory()
{
    // Reads the VmHWM line, which is given in kB. From "VmHWM:    81234 kB", the text after the
    // six-character key trims to "81234 kB", its first word is 81234, and the result is 81234 *
    // 1024 = 83183616 bytes. Returns -1 when the file cannot be read or holds no such line.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

MCIERROR send(const QString &command, QString *reply = nullptr)
{
    // Prefilled with "untouched" so that a row expecting an empty reply proves the interpreter
    // wrote into the buffer, even for a command that fails.
    char buffer[128] = "untouched";
    const MCIERROR result = mciSendString(command, buffer, sizeof buffer);
    // The reply is read whatever the result, so failing commands can be checked for the reply they
    // left behind.
    if (reply)
        *reply = QString::fromLocal8Bit(buffer);
    return result;
}

} // namespace

// Each private slot is one test, run in declaration order. All the files they open are made once
// in initTestCase, and cleanup closes every device after each test function and each data row.
class tst_Mci : public QObject
{
    Q_OBJECT

private:
    // Holds every generated file; as a member it lives as long as the test object, so all tests
    // share the same files.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        // Whatever runs on this machine, these devices have no audio output.
        qputenv("PULSE_SERVER", "unix:/nonexistent/pulse/native");
        QVERIFY(m_dir.isValid());
        using namespace mediatest;
        // The second argument is the length in seconds that the length and decoder tests expect
        // back in milliseconds, here 3000.
        QVERIFY(ffmpegTone(path("tone.mp3"), 3.0, 440, "libmp3lame"));
        QVERIFY(ffmpegTone(path("tone.wma"), 2.5, 660, "wmav2"));
        QVERIFY(soxTone(path("tone.wav"), 2.2, 550));
        // Written by the helpers rather than by an encoder. At 1.5 s, this is the file whose
        // length of 1500 ms and 66150 frames are checked below.
        QVERIFY(writeFile(path("written.wav"), wavTone(1.5, 330)));
        QVERIFY(writeFile(path("with blanks.wav"), wavTone(0.5, 330)));
        // The length test expects 4000 ms from this song. The same bytes are cut in half below for
        // truncated.mid.
        QVERIFY(writeFile(path("song.mid"), midi::song(8, 480, 500000)));
        // 2 quarters at 120, then 4 quarters at 240 beats a minute: 1 s + 1 s.
        QVERIFY(writeFile(path("tempo.mid"),
                          midi::header(1, 2, 96)
                              + midi::track(midi::tempo(0, 500000) + midi::tempo(192, 250000) + midi::endOfTrack())
                              + midi::track(midi::timed(0, midi::bytes({0x90, 60, 90}))
                                            + midi::timed(576, midi::bytes({0x80, 60, 0})) + midi::endOfTrack())));
        QFile mp3(path("tone.mp3"));
        QVERIFY(mp3.open(QIODevice::ReadOnly));
        const QByteArray whole = mp3.readAll();
        // Half of a good MP3 still opens (the results rows expect 0) and decodes to less than the
        // length reported at open. Its first 300 bytes alone are refused as an invalid file.
        QVERIFY(writeFile(path("truncated.mp3"), whole.left(whole.size() / 2)));
        QVERIFY(writeFile(path("cut-header.mp3"), whole.left(300)));
        // 64 KiB of noise from a fixed seed, so the same bytes are written on every run. fillRange
        // counts 32-bit words, hence 65536 / 4 = 16384 of them.
        QByteArray noise(64 * 1024, Qt::Uninitialized);
        QRandomGenerator generator(7);
        generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        QVERIFY(writeFile(path("garbage.mp3"), noise));
        QVERIFY(writeFile(path("text.mp3"), "These are not the notes you are looking for.\n"));
        QVERIFY(writeFile(path("empty.mp3"), {}));
        QVERIFY(writeFile(path("empty.mid"), {}));
        // A track chunk that claims 100 bytes and holds 3.
        QVERIFY(writeFile(path("broken.mid"), midi::header(0, 1, 480) + QByteArray("MTrk\0\0\0\x64\0\x90\x40", 11)));
        QVERIFY(writeFile(path("garbage.mid"), noise));
        const QByteArray song = midi::song(8, 480, 500000);
        QVERIFY(writeFile(path("truncated.mid"), song.left(song.size() / 2)));
        QVERIFY(writeFile(path("notes.txt"), "Play list ideas\n"));
        // 2 GB that take no room on the disk: zeros alone, and zeros after the sound of an MP3.
        QVERIFY(writeFile(path("zeros.mp3"), {}));
        // 2 << 30 is 2147483648 bytes, added by resizing rather than by writing.
        QVERIFY(QFile(path("zeros.mp3")).resize(qint64(2) << 30));
        QVERIFY(writeFile(path("then-zeros.mp3"), whole));
        // The tone's bytes come first, so a decoder meets a valid stream and only then 2 GiB of
        // zeros.
        QVERIFY(QFile(path("then-zeros.mp3")).resize(whole.size() + (qint64(2) << 30)));
    }

    // Runs after every test function and every data row, so a device left open by a failed
    // comparison cannot make the next row's "open" fail as a duplicate.
    void cleanup() { CloseAllMciDevices(); }

    void length_isWithin50msOfTheTruth_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("truth");
        QTest::newRow("MP3 (ffmpeg)") << "tone.mp3" << 3000;
        QTest::newRow("WMA (ffmpeg)") << "tone.wma" << 2500;
        QTest::newRow("WAV (sox)") << "tone.wav" << 2200;
        QTest::newRow("WAV (written)") << "written.wav" << 1500;
        QTest::newRow("MIDI, one tempo") << "song.mid" << 4000;
        // At 96 ticks a quarter, the tempo changes at tick 192, after 2 quarters of 0.5 s. The
        // note ends at tick 576, which is 384 ticks or 4 quarters of 0.25 s later, so 1 s + 1 s =
        // 2000 ms.
        QTest::newRow("MIDI, tempo change") << "tempo.mid" << 2000;
    }

    void length_isWithin50msOfTheTruth()
    {
        QFETCH(QString, file);
        QFETCH(int, truth);
        // The quoted path is the device name, and every later command must repeat it exactly.
        const QString device = quoted(path(file));
        QCOMPARE(send("open " + device), 0u);
        QString reply;
        // Milliseconds are set explicitly so the length does not depend on the device's starting
        // format.
        QCOMPARE(send("set " + device + " time format ms"), 0u);
        QCOMPARE(send("status " + device + " length", &reply), 0u);
        bool number = false;
        const int length = reply.toInt(&number);
        QVERIFY2(number, qPrintable(reply));
        // Any answer within 50 ms either way passes, for example 2960 for the 3000 ms MP3.
        QVERIFY2(qAbs(length - truth) <= 50, qPrintable(QStringLiteral("%1 ms, truth %2 ms").arg(length).arg(truth)));
        QCOMPARE(send("close " + device), 0u);
    }

    // Each command is sent once with %1 replaced by the temporary folder's path. Rows without %1
    // go out as written.
    void results_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<uint>("result");
        QTest::newRow("open MP3") << "open \"%1/tone.mp3\"" << 0u;
        QTest::newRow("open MIDI") << "open \"%1/song.mid\"" << 0u;
        QTest::newRow("open a name with blanks") << "open \"%1/with blanks.wav\"" << 0u;
        // A truncated MP3 opens; only the decoder test shows that it ends early.
        QTest::newRow("open a truncated MP3") << "open \"%1/truncated.mp3\"" << 0u;
        QTest::newRow("open a missing file") << "open \"%1/gone.mp3\"" << uint(MCIERR_FILE_NOT_FOUND);
        QTest::newRow("open a text file") << "open \"%1/notes.txt\"" << uint(MCIERR_EXTENSION_NOT_FOUND);
        QTest::newRow("open a folder") << "open \"%1\"" << uint(MCIERR_EXTENSION_NOT_FOUND);
        // An empty quoted name and no name at all give different errors, as the close rows below
        // show too.
        QTest::newRow("open an empty name") << "open \"\"" << uint(MCIERR_INVALID_DEVICE_NAME);
        QTest::newRow("open noise named .mp3") << "open \"%1/garbage.mp3\"" << uint(MCIERR_INVALID_FILE);
        QTest::newRow("open text named .mp3") << "open \"%1/text.mp3\"" << uint(MCIERR_INVALID_FILE);
        QTest::newRow("open a 0-byte .mp3") << "open \"%1/empty.mp3\"" << uint(MCIERR_INVALID_FILE);
        QTest::newRow("open 300 bytes of an MP3") << "open \"%1/cut-header.mp3\"" << uint(MCIERR_INVALID_FILE);
        QTest::newRow("open a 0-byte .mid") << "open \"%1/empty.mid\"" << uint(MCIERR_INVALID_FILE);
        QTest::newRow("open a MIDI file with a broken chunk") << "open \"%1/broken.mid\"" << uint(MCIERR_INVALID_FILE);
        QTest::newRow("open noise named .mid") << "open \"%1/garbage.mid\"" << uint(MCIERR_INVALID_FILE);
        QTest::newRow("open half a MIDI file") << "open \"%1/truncated.mid\"" << uint(MCIERR_INVALID_FILE);
        QTest::newRow("open 2 GB of zeros named .mp3") << "open \"%1/zeros.mp3\"" << uint(MCIERR_INVALID_FILE);
        // An address is taken as a file name and is not found.
        QTest::newRow("open with an address") << "open \"http://127.0.0.1:9/a.mp3\"" << uint(MCIERR_FILE_NOT_FOUND);
        QTest::newRow("open with an alias keyword")
            << "open \"%1/tone.mp3\" alias x" << uint(MCIERR_UNRECOGNIZED_KEYWORD);
        QTest::newRow("open without a name") << "open" << uint(MCIERR_MISSING_DEVICE_NAME);
        QTest::newRow("close without a name") << "close " << uint(MCIERR_MISSING_DEVICE_NAME);
        QTest::newRow("close an empty name") << "close \"\"" << uint(MCIERR_INVALID_DEVICE_NAME);
        // Closing, playing or asking about a file that no "open" has named is an unknown device,
        // even though the file exists.
        QTest::newRow("close what is not open") << "close \"%1/tone.mp3\"" << uint(MCIERR_INVALID_DEVICE_NAME);
        QTest::newRow("play what is not open") << "play \"%1/tone.mp3\"" << uint(MCIERR_INVALID_DEVICE_NAME);
        QTest::newRow("status of what is not open")
            << "status \"%1/tone.mp3\" length" << uint(MCIERR_INVALID_DEVICE_NAME);
        QTest::newRow("unknown command") << "fly \"%1/tone.mp3\"" << uint(MCIERR_UNRECOGNIZED_COMMAND);
        QTest::newRow("empty command") << "" << uint(MCIERR_MISSING_COMMAND_STRING);
        QTest::newRow("quote left open") << "open \"%1/tone.mp3" << uint(MCIERR_NO_CLOSING_QUOTE);
        // cleanup has closed everything before this row, so "close all" succeeds with no device
        // open.
        QTest::newRow("close all") << "close all" << 0u;
    }

    void results()
    {
        QFETCH(QString, command);
        // QTEST compares the command's result with this row's "result" column.
        QTEST(uint(send(command.arg(m_dir.path()))), "result");
    }

    // Each row opens written.wav first, then sends its command with %1 replaced by the quoted
    // device name. Rows expecting "" show that commands with no answer, and failed ones, leave an
    // empty reply in place of "untouched".
    void commandsToAnOpenDevice_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<uint>("result");
        QTest::addColumn<QString>("reply");
        QTest::newRow("status length") << "status %1 length" << 0u << "1500";
        QTest::newRow("status mode, opened") << "status %1 mode" << 0u << "stopped";
        QTest::newRow("status position, opened") << "status %1 position" << 0u << "0";
        QTest::newRow("time format frames") << "set %1 time format frames" << 0u << "";
        QTest::newRow("time format milliseconds") << "set %1 time format milliseconds" << 0u << "";
        // Command and keywords match whatever their case.
        QTest::newRow("time format MS in capitals") << "SET %1 TIME FORMAT MS" << 0u << "";
        QTest::newRow("time format samples") << "set %1 time format samples" << uint(MCIERR_BAD_TIME_FORMAT) << "";
        QTest::newRow("time format missing") << "set %1 time format" << uint(MCIERR_MISSING_PARAMETER) << "";
        QTest::newRow("set nothing") << "set %1" << uint(MCIERR_MISSING_PARAMETER) << "";
        QTest::newRow("set audio off") << "set %1 audio all off" << uint(MCIERR_UNRECOGNIZED_KEYWORD) << "";
        QTest::newRow("status nothing") << "status %1" << uint(MCIERR_MISSING_PARAMETER) << "";
        QTest::newRow("status volume") << "status %1 volume" << uint(MCIERR_UNRECOGNIZED_KEYWORD) << "";
        // A newly opened device answers "milliseconds" before any "set".
        QTest::newRow("status time format") << "status %1 time format" << 0u << "milliseconds";
        QTest::newRow("play with wait") << "play %1 wait" << uint(MCIERR_UNRECOGNIZED_KEYWORD) << "";
        // The device name is the path, so a second open of the same file is a duplicate.
        QTest::newRow("open it again") << "open %1" << uint(MCIERR_DUPLICATE_ALIAS) << "";
    }

    void commandsToAnOpenDevice()
    {
        QFETCH(QString, command);
        QFETCH(uint, result);
        const QString device = quoted(path("written.wav"));
        QCOMPARE(send("open " + device), 0u);
        QString reply;
        // The reply is compared even when the result is an error.
        QCOMPARE(uint(send(command.arg(device), &reply)), result);
        QTEST(reply, "reply");
    }

    void quoteInTheFileName_isDoubledInTheDeviceName()
    {
        // A file name may hold quotes: inside the device name's quotes each is doubled.
        QVERIFY(mediatest::writeFile(path("say \"hi\".wav"), mediatest::wavTone(1.5, 330)));
        const QString device = "\"" + path("say \"\"hi\"\".wav") + "\"";
        QCOMPARE(send("open " + device), 0u);
        QString reply;
        // A length of 1500 shows that the doubled name reached the 1.5 s file written just above.
        QCOMPARE(send("status " + device + " length", &reply), 0u);
        QCOMPARE(reply, QStringLiteral("1500"));
        QCOMPARE(send("close " + device), 0u);
        // A single quote inside still ends the name where it stands: that file is not what opens.
        QVERIFY(send("open \"" + path("say \"hi\".wav") + "\"") != 0u);
    }

    void frames_countSamples()
    {
        const QString device = quoted(path("written.wav"));
        QCOMPARE(send("open " + device), 0u);
        QCOMPARE(send("set " + device + " time format frames"), 0u);
        QString reply;
        QCOMPARE(send("status " + device + " length", &reply), 0u);
        // Frames count samples per channel: 1.5 s × 44100 = 66150, so the written file runs at
        // 44100 frames a second.
        QCOMPARE(reply, QStringLiteral("66150"));
        QCOMPARE(send("status " + device + " time format", &reply), 0u);
        QCOMPARE(reply, QStringLiteral("frames"));
    }

    void reply_isCutToItsBuffer()
    {
        const QString device = quoted(path("written.wav"));
        QCOMPARE(send("open " + device), 0u);
        char small[3] = {'x', 'x', 'x'};
        // The buffer size counts the terminating zero. 3 bytes hold "15" and its end; the cut is
        // reported as MCIERR_PARAM_OVERFLOW while the cut reply is still written.
        QCOMPARE(mciSendString("status " + device + " length", small, sizeof small), MCIERR_PARAM_OVERFLOW);
        QCOMPARE(QByteArray(small), QByteArray("15"));
        char exact[5];
        // 5 bytes fit exactly "1500" and its zero, so there is no overflow.
        QCOMPARE(mciSendString("status " + device + " length", exact, sizeof exact), 0u);
        QCOMPARE(QByteArray(exact), QByteArray("1500"));
        // Without a buffer the reply goes nowhere; a failed command leaves an empty reply.
        QCOMPARE(mciSendString("status " + device + " length", nullptr, 0), 0u);
        // Filled with seven x's and a zero so the test can see the first byte overwritten by the
        // empty reply.
        char failed[8] = "xxxxxxx";
        QCOMPARE(mciSendString("status \"nothing\" length", failed, sizeof failed), MCIERR_INVALID_DEVICE_NAME);
        QCOMPARE(QByteArray(failed), QByteArray());
    }

    void modeAndPosition_followPlayStopAndTheEnd()
    {
        // The 0.5 s file keeps the wait for its end short.
        const QString device = quoted(path("with blanks.wav"));
        QCOMPARE(send("open " + device), 0u);
        QString reply;
        QCOMPARE(send("play " + device), 0u);
        QCOMPARE(send("status " + device + " mode", &reply), 0u);
        QCOMPARE(reply, QStringLiteral("playing"));
        // Plays for 100 ms before "Stop"; the capital letter also shows that commands match
        // whatever their case.
        QTest::qWait(100);
        QCOMPARE(send("Stop " + device), 0u);
        QCOMPARE(send("status " + device + " mode", &reply), 0u);
        QCOMPARE(reply, QStringLiteral("stopped"));
        // Played again from where it stopped. The comma expression sends the status and yields the
        // reply, polled until "stopped" or until 3 s have passed.
        QCOMPARE(send("play " + device), 0u);
        QTRY_COMPARE_WITH_TIMEOUT((send("status " + device + " mode", &reply), reply), QStringLiteral("stopped"), 3000);
        QCOMPARE(send("status " + device + " position", &reply), 0u);
        // At the end, the position is the length in the default millisecond format: 500 for the
        // 0.5 s file.
        QCOMPARE(reply, QStringLiteral("500"));
        // Played to its end, it stays there.
        QCOMPARE(send("play " + device), 0u);
        QCOMPARE(send("status " + device + " mode", &reply), 0u);
        QCOMPARE(reply, QStringLiteral("stopped"));
        QCOMPARE(send("close " + device), 0u);
        // After close, the name is unknown again.
        QCOMPARE(send("status " + device + " mode"), uint(MCIERR_INVALID_DEVICE_NAME));
    }

    void observer_seesEveryCommandWithItsResultAndReply()
    {
        QStringList seen;
        // SetMciCommandObserver returns the observer it replaces. That one is put back below,
        // before the lambda's reference to the local list goes out of scope.
        const MciCommandObserver previous = SetMciCommandObserver(
            [&seen](const QString &command, MCIERROR result, const QString &reply) {
                seen << QStringLiteral("%1 -> %2 %3").arg(command).arg(result).arg(reply);
            });
        const QString device = quoted(path("written.wav"));
        send("open " + device);
        send("status " + device + " length");
        send("close \"\"");
        SetMciCommandObserver(previous);
        // Each entry holds the command as sent, the result as a decimal number and the reply. The
        // reply is empty for the open and for the failed close, hence the trailing space.
        QCOMPARE(seen, QStringList({"open " + device + " -> 0 ", "status " + device + " length -> 0 1500",
                                    "close \"\" -> 263 "}));
    }

    // Each decoder runs to its end: good files give their length in sound, damaged ones end early
    // without a crash or a hang.
    void decoders_runToTheEnd_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("truth"); // -1: whatever a damaged file holds
        QTest::newRow("MP3") << "tone.mp3" << 3000;
        QTest::newRow("WMA") << "tone.wma" << 2500;
        QTest::newRow("WAV") << "tone.wav" << 2200;
        QTest::newRow("MIDI") << "song.mid" << 4000;
        QTest::newRow("truncated MP3") << "truncated.mp3" << -1;
        // Here the decoder must stop in the zeros after the tone rather than read all 2 GiB.
        QTest::newRow("MP3 followed by 2 GB of zeros") << "then-zeros.mp3" << -1;
    }

    void decoders_runToTheEnd()
    {
        QFETCH(QString, file);
        QFETCH(int, truth);
        // Reset before opening, so the peak checked at the end belongs to this row alone.
        resetPeakMemory();
        OpenedMedia media = OpenMediaFile(path(file));
        QCOMPARE(media.error, 0u);
        QVERIFY(media.source);
        qint64 bytes = 0;
        int pieces = 0;
        bool more = true;
        // 10000 pieces bound the loop, so a decoder that never ends fails the check below instead
        // of hanging the test.
        while (more && pieces < 10000) {
            QByteArray pcm;
            more = media.source->decode(4096, pcm);
            // Each piece holds whole frames only.
            QVERIFY(pcm.size() % BytesPerFrame == 0);
            QVERIFY(pcm.size() <= 4 * 4096 * BytesPerFrame); // at most one coded frame more than asked
            bytes += pcm.size();
            ++pieces;
        }
        QVERIFY2(!more, "the decoder never ended");
        // Bytes become frames, then milliseconds at the source's rate, multiplying before
        // dividing: 132300 frames at 44100 frames a second give 132300 * 1000 / 44100 = 3000 ms.
        const qint64 milliseconds = bytes / BytesPerFrame * 1000 / media.source->sampleRate();
        // Damaged files have no true length; they pass if they decode less sound than the length
        // given at open.
        if (truth >= 0)
            QVERIFY2(qAbs(milliseconds - truth) <= 50, qPrintable(QString::number(milliseconds)));
        else
            QVERIFY(milliseconds < media.lengthMicroseconds / 1000);
        // What the reading of a damaged file may hold: far from the file's size.
        QVERIFY2(peakMemory() < 600 * 1024 * 1024, qPrintable(QString::number(peakMemory() >> 20)));
    }

    // Opening reads within bounds of bytes and time: 2 GB of zeros are refused at once, without
    // being held in memory.
    void fileOfZeros_isRefusedWithinBounds()
    {
        // Both bounds below, 5 s and 600 MB, hold only if opening decides without taking the 2 GiB
        // file into memory.
        resetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(OpenMediaFile(path("zeros.mp3")).error, MCIERR_INVALID_FILE);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(peakMemory() < 600 * 1024 * 1024, qPrintable(QString::number(peakMemory() >> 20)));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so the event loop that qWait and
// QTRY need exists without a GUI.
QTEST_GUILESS_MAIN(tst_Mci)
#include "tst_mci.moc"
