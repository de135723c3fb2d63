/*
 * Holds one open device's name, its length and a Playback built from the opened media, and answers
 * play, stop, set and status for it. Play and stop pass straight to the Playback. set changes only
 * the time format. status uses that format through timeText to give the length and position in
 * milliseconds or in frames at the playback's sample rate.
 */
#include "common/media/MciDevice.h"

#include "common/media/MediaFile.h"
#include "common/media/Playback.h"

namespace media {

MciDevice::MciDevice(QString name, OpenedMedia media)
    : m_name(std::move(name)), m_length(media.lengthMicroseconds),
      m_playback(std::make_unique<Playback>(std::move(media.source), media.lengthMicroseconds))
{
}

MciDevice::~MciDevice() = default;

MCIERROR MciDevice::play(const QStringList &arguments)
{
    if (!arguments.isEmpty())
        return MCIERR_UNRECOGNIZED_KEYWORD;
    m_playback->play();
    return MCIERR_NO_ERROR;
}

MCIERROR MciDevice::stop(const QStringList &arguments)
{
    if (!arguments.isEmpty())
        return MCIERR_UNRECOGNIZED_KEYWORD;
    m_playback->stop();
    return MCIERR_NO_ERROR;
}

// "time format" followed by "ms", "milliseconds" or "frames" (a frame is one sample of each channel).
MCIERROR MciDevice::set(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return MCIERR_MISSING_PARAMETER;
    // value() gives an empty string past the end, so short lists are checked here without reading
    // out of range; "set time" alone fails here with MCIERR_UNRECOGNIZED_KEYWORD, not
    // MCIERR_MISSING_PARAMETER.
    if (arguments.value(0) != QLatin1String("time") || arguments.value(1) != QLatin1String("format"))
        return MCIERR_UNRECOGNIZED_KEYWORD;
    if (arguments.size() < 3)
        return MCIERR_MISSING_PARAMETER;
    if (arguments.size() > 3)
        return MCIERR_UNRECOGNIZED_KEYWORD;
    const QString &format = arguments.at(2);
    if (format == QLatin1String("ms") || format == QLatin1String("milliseconds"))
        m_timeFormat = TimeFormat::Milliseconds;
    else if (format == QLatin1String("frames"))
        m_timeFormat = TimeFormat::Frames;
    else
        return MCIERR_BAD_TIME_FORMAT;
    return MCIERR_NO_ERROR;
}

// "length", "position", "mode" ("playing" or "stopped"), "time format".
MCIERROR MciDevice::status(const QStringList &arguments, QString &reply) const
{
    // The words are joined back with single spaces, so "time format" matches however many blanks
    // separated the two words in the command.
    const QString item = arguments.join(QLatin1Char(' '));
    if (item.isEmpty())
        return MCIERR_MISSING_PARAMETER;
    if (item == QLatin1String("length"))
        reply = timeText(m_length);
    else if (item == QLatin1String("position"))
        reply = timeText(m_playback->positionMicroseconds());
    else if (item == QLatin1String("mode"))
        reply = m_playback->isPlaying() ? QStringLiteral("playing") : QStringLiteral("stopped");
    else if (item == QLatin1String("time format"))
        reply = m_timeFormat == TimeFormat::Frames ? QStringLiteral("frames") : QStringLiteral("milliseconds");
    else
        return MCIERR_UNRECOGNIZED_KEYWORD;
    return MCIERR_NO_ERROR;
}

QString MciDevice::timeText(std::int64_t microseconds) const
{
    if (m_timeFormat == TimeFormat::Frames)
        return QString::number(FramesIn(microseconds, m_playback->sampleRate()));
    // Rounds to the nearest millisecond, half up: 1500 microseconds give 2, 1499 give 1.
    return QString::number((microseconds + 500) / 1000);
}

} // namespace media
