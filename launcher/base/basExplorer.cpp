/*
 * Builds the caption-and-icon text for the game browser's frame, trimming the caption so that the
 * whole text fits in one copy-data message.
 */
#include "launcher/base/basExplorer.h"

#include "launcher/base/LauncherSettings.h"

#include "common/platform/windows/WindowFrame.h"

#include <algorithm>

namespace launcher::basExplorer {

QString CaptionAndIconText()
{
    QString caption = CaptionText;
    caption.remove(QLatin1Char(';'));
    const QString icon = LauncherSettings::Icon.read();
    // One message carries MaxCopyDataBytes of UTF-16: two bytes a character.
    const qsizetype room = qsizetype(platform::MaxCopyDataBytes / 2) - 1 - icon.size();
    if (caption.size() > room) {
        // When the icon alone fills the message, room is negative and the caption becomes empty.
        caption.truncate(std::max<qsizetype>(room, 0));
        // This keeps the cut from splitting a surrogate pair.
        if (!caption.isEmpty() && caption.back().isHighSurrogate())
            caption.chop(1);
    }
    return caption + QLatin1Char(';') + icon;
}

} // namespace launcher::basExplorer
