#pragma once

#include "common/media/MciErrors.h"

#include <QString>

#include <memory>
#include <vector>

namespace media {

class MciDevice;

// The command-string language of the media control interface, over the devices it opened:
//   open <file>                      the file becomes a device named by the file as written
//   close <device> | close all
//   play <device>                    from the held position
//   stop <device>                    holds the position
//   set <device> time format ms|milliseconds|frames
//   status <device> length|position|mode|time format
// Command words and keywords in any case; a name with blanks in double quotes. A command to a name
// that is not open is MCIERR_INVALID_DEVICE_NAME.
class MciInterpreter final
{
public:
    MciInterpreter();
    ~MciInterpreter();
    Q_DISABLE_COPY_MOVE(MciInterpreter)

    MCIERROR execute(const QString &command, QString &reply);
    void closeAll();
    int openCount() const { return int(m_devices.size()); }

private:
    MciDevice *find(const QString &name) const;

    std::vector<std::unique_ptr<MciDevice>> m_devices;
};

} // namespace media
