/*
 * Keeps the open devices in the order they were opened and runs each command string against them.
 * execute parses the text and rejects unknown verbs and a missing device name. It then opens a
 * file under its own text as the device name, or closes one device or all of them. Otherwise it
 * passes the remaining words to the named device's play, stop, set or status.
 */
#include "common/media/MciInterpreter.h"

#include "common/media/MciCommand.h"
#include "common/media/MciDevice.h"
#include "common/media/MediaFile.h"

#include <algorithm>

namespace media {

MciInterpreter::MciInterpreter() = default;

MciInterpreter::~MciInterpreter() = default;

void MciInterpreter::closeAll()
{
    m_devices.clear();
}

// Names compare with case, so "Song" and "song" are two devices; open refuses a name already
// found, so at most one matches.
MciDevice *MciInterpreter::find(const QString &name) const
{
    for (const std::unique_ptr<MciDevice> &device : m_devices) {
        if (device->name() == name)
            return device.get();
    }
    return nullptr;
}

MCIERROR MciInterpreter::execute(const QString &text, QString &reply)
{
    // Cleared first, so a failing command leaves the reply empty.
    reply.clear();
    const MciCommand command = ParseMciCommand(text);
    if (command.error != MCIERR_NO_ERROR)
        return command.error;
    const bool known = command.verb == QLatin1String("open") || command.verb == QLatin1String("close")
                       || command.verb == QLatin1String("play") || command.verb == QLatin1String("stop")
                       || command.verb == QLatin1String("set") || command.verb == QLatin1String("status");
    if (!known)
        return MCIERR_UNRECOGNIZED_COMMAND;
    if (!command.deviceGiven)
        return MCIERR_MISSING_DEVICE_NAME;

    if (command.verb == QLatin1String("open")) {
        if (!command.arguments.isEmpty())
            return MCIERR_UNRECOGNIZED_KEYWORD;
        if (command.device.isEmpty())
            return MCIERR_INVALID_DEVICE_NAME;
        if (find(command.device))
            return MCIERR_DUPLICATE_ALIAS;
        // The device word is the file's name itself, so later commands address the device by that
        // same text.
        OpenedMedia media = OpenMediaFile(command.device);
        if (media.error != MCIERR_NO_ERROR)
            return media.error;
        m_devices.push_back(std::make_unique<MciDevice>(command.device, std::move(media)));
        return MCIERR_NO_ERROR;
    }
    // A device whose name is exactly the written word takes the close for itself; otherwise "all"
    // in any case closes every device.
    if (command.verb == QLatin1String("close") && command.device.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0
        && !find(command.device)) {
        closeAll();
        return MCIERR_NO_ERROR;
    }

    MciDevice *device = find(command.device);
    if (!device)
        return MCIERR_INVALID_DEVICE_NAME;
    if (command.verb == QLatin1String("close")) {
        if (!command.arguments.isEmpty())
            return MCIERR_UNRECOGNIZED_KEYWORD;
        m_devices.erase(
            std::find_if(m_devices.begin(), m_devices.end(),
                         [device](const std::unique_ptr<MciDevice> &open) { return open.get() == device; }));
        return MCIERR_NO_ERROR;
    }
    if (command.verb == QLatin1String("play"))
        return device->play(command.arguments);
    if (command.verb == QLatin1String("stop"))
        return device->stop(command.arguments);
    if (command.verb == QLatin1String("set"))
        return device->set(command.arguments);
    // Only status remains, since the verb was checked against the known six above.
    return device->status(command.arguments, reply);
}

} // namespace media
