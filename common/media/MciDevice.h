#pragma once

#include "common/media/MciErrors.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace media {

class Playback;
struct OpenedMedia;

// One open device: a music file under the name it was opened by. Answers the commands that address
// it; times are in its time format (milliseconds for a new device).
class MciDevice final
{
public:
    MciDevice(QString name, OpenedMedia media);
    ~MciDevice();
    Q_DISABLE_COPY_MOVE(MciDevice)

    const QString &name() const { return m_name; }

    MCIERROR play(const QStringList &arguments);
    MCIERROR stop(const QStringList &arguments);
    MCIERROR set(const QStringList &arguments);
    MCIERROR status(const QStringList &arguments, QString &reply) const;

private:
    enum class TimeFormat { Milliseconds, Frames };

    QString timeText(std::int64_t microseconds) const;

    QString m_name;
    std::int64_t m_length;
    TimeFormat m_timeFormat = TimeFormat::Milliseconds;
    std::unique_ptr<Playback> m_playback;
};

} // namespace media
