/*
 * Drives one music device through media control command strings. Each operation rebuilds the
 * quoted device name from MP3File, sends its commands and raises the matching signal. MP3Play
 * closes the old device, then opens and plays the new one. It checks the new device once through
 * ReportProgress and, if that passes, starts a one-second timer whose ticks call Info. Replies are
 * read as whole numbers, with -1 for anything that is not one. InUse counts calls that may show a
 * box, so that Release can put off deleting the engine until the last of them returns.
 */
#include "launcher/music/MP3Class.h"

#include "launcher/music/CTimer.h"

#include "common/basic/BasicText.h"
#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"
#include "common/media/Mci.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace launcher {

namespace {

// Milliseconds between progress reports: one TrackInfo a second while playing.
constexpr int ProgressInterval = 1000;

// A command without a reply; its result is not looked at.
void Send(const QString &command)
{
    media::mciSendString(command, nullptr, 0);
}

// A reply read up to its first NUL, as a whole number (halves to the even one); -1 when it is no
// number or none that fits.
qint32 ReplyNumber(const char *reply, qsizetype size)
{
    // Only the bytes before the first NUL count, and never more than size, so an unterminated
    // buffer is not read past its end.
    const QString text = QString::fromLocal8Bit(reply, qstrnlen(reply, std::size_t(size)));
    bool ok = false;
    // The C locale takes a dot as the decimal point whatever the user's locale. An empty reply
    // fails to parse and gives -1.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return -1;
    // Example under the default rounding mode: "2500.5" gives 2500 and "2501.5" gives 2502.
    const double whole = std::nearbyint(value);
    // The range is checked after rounding, so the cast below never overflows.
    if (whole < std::numeric_limits<qint32>::min() || whole > std::numeric_limits<qint32>::max())
        return -1;
    return qint32(whole);
}

} // namespace

class MP3Class::InUse
{
public:
    explicit InUse(MP3Class *engine) : m_engine(engine) { ++m_engine->m_calls; }
    ~InUse()
    {
        // The guard whose exit brings the count back to zero deletes the engine, but only if
        // Release marked it in the meantime.
        if (--m_engine->m_calls == 0 && m_engine->m_released)
            delete m_engine;
    }
    InUse(const InUse &) = delete;
    InUse &operator=(const InUse &) = delete;

private:
    MP3Class *m_engine;
};

MP3Class::MP3Class() = default;

void MP3Class::Release(std::unique_ptr<MP3Class> engine)
{
    // With no call under way, the unique_ptr deletes the engine when this returns. With one under
    // way, ownership is dropped here and the last InUse deletes it. A null engine does nothing.
    if (engine && engine->m_calls > 0) {
        engine->m_released = true;
        engine.release();
    }
}

MP3Class::~MP3Class()
{
    // Disabled before the reset so that no further tick reaches Info.
    if (Timer1)
        Timer1->SetEnabled(false);
    Timer1.reset();
}

QString MP3Class::DeviceName() const
{
    // A quote in the file name is doubled, as the command strings read it.
    QString name = basic::TrimBlanks(MP3File);
    name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void MP3Class::MP3Play()
{
    const InUse call(this);
    // The old name, still in m_deviceName, is closed before it is replaced. For a new engine that
    // name is empty.
    Send(QStringLiteral("close ") + m_deviceName);
    m_deviceName = DeviceName();
    const media::MCIERROR opened = media::mciSendString(QStringLiteral("open ") + m_deviceName, nullptr, 0);
    // Only this one error skips play and the progress check. Other open failures still reach
    // ReportProgress, which reads -1 and stops the file.
    if (opened != media::MCIERR_INTERNAL) {
        Send(QStringLiteral("play ") + m_deviceName);
        if (ReportProgress()) {
            Timer1 = std::make_shared<CTimer>(); // the earlier one, if any, ends here
            connect(Timer1.get(), &CTimer::Timer, this, &MP3Class::Info);
            Timer1->SetInterval(ProgressInterval);
            Timer1->SetEnabled(true);
            emit Play();
        }
    }
    State = Started;
}

void MP3Class::MP3Pause()
{
    // Recomputed from MP3File, so a change to MP3File since MP3Play makes this command address the
    // new name.
    m_deviceName = DeviceName();
    // No progress reports while paused. MP3Resume enables the same timer again.
    if (Timer1)
        Timer1->SetEnabled(false);
    // "Stop" keeps the device's position; "play" goes on from there.
    Send(QStringLiteral("Stop ") + m_deviceName);
    emit Pause();
    State = Paused;
}

void MP3Class::MP3Resume()
{
    m_deviceName = DeviceName();
    if (Timer1)
        Timer1->SetEnabled(true);
    Send(QStringLiteral("play ") + m_deviceName);
    emit ResumePlay();
    State = Resumed;
}

void MP3Class::MP3Stop()
{
    m_deviceName = DeviceName();
    // The timer is destroyed, so a later MP3Resume finds none to enable until the next good
    // MP3Play.
    if (Timer1) {
        Timer1->SetEnabled(false);
        Timer1.reset();
    }
    Send(QStringLiteral("close ") + m_deviceName);
    emit StopPlay();
    State = Stopped;
}

qint32 MP3Class::MP3DurationInMs()
{
    m_deviceName = DeviceName();
    // Zeroed so that a device that writes no reply yields an empty string, and so -1.
    char reply[128] = {};
    Send(QStringLiteral("set ") + m_deviceName + QStringLiteral(" time format ms"));
    media::mciSendString(QStringLiteral("status ") + m_deviceName + QStringLiteral(" length"), reply, sizeof reply);
    // The format is put back to frames after the query. MP3PositionInMS sets its own format each
    // time.
    Send(QStringLiteral("set ") + m_deviceName + QStringLiteral(" time format frames"));
    return ReplyNumber(reply, sizeof reply);
}

qint32 MP3Class::MP3PositionInMS()
{
    m_deviceName = DeviceName();
    // Cleared first for the same reason, so a failed query reads as -1.
    m_positionReply[0] = '\0';
    Send(QStringLiteral("set ") + m_deviceName + QStringLiteral(" time format milliseconds"));
    media::mciSendString(QStringLiteral("status ") + m_deviceName + QStringLiteral(" position"), m_positionReply,
                         sizeof m_positionReply);
    return ReplyNumber(m_positionReply, sizeof m_positionReply);
}

void MP3Class::Info()
{
    // The box that ReportProgress may show runs the event loop, where the owner may call Release.
    const InUse call(this);
    ReportProgress();
}

bool MP3Class::ReportProgress()
{
    try {
        qint32 duration = MP3DurationInMs();
        qint32 position = MP3PositionInMS();
        if (duration == -1 || position == -1) {
            // Stopping also destroys the progress timer.
            MP3Stop();
            gui::ShowMessageBox(
                QStringLiteral("The current music file ") + m_deviceName
                    + QStringLiteral(" seems to be incompatible with this player. The player will now stop to allow "
                                     "you to remove the file from your play list."),
                gui::MB_ICONINFORMATION, QStringLiteral("Invalid file format"));
            return false;
        }
        // TrackInfo takes non-const references, so copies are passed and the listener's changes
        // never reach m_deviceName.
        QString filename = m_deviceName;
        emit TrackInfo(filename, position, duration);
    } catch (const basic::RuntimeError &error) {
        // A RuntimeError is shown, but the call still counts as a success.
        gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in Info()"));
    }
    return true;
}

} // namespace launcher
