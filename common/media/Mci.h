#pragma once

#include "common/media/MciErrors.h"

#include <QString>

#include <functional>

namespace media {

// Sends a command string to the media control interface (MciInterpreter's language) and copies the
// reply text, with a closing NUL, into `returnString` (returnLength characters including the NUL;
// none when 0). A reply that does not fit is cut to fit and the result is MCIERR_PARAM_OVERFLOW.
// Returns 0 or the error number. Only on the window thread: the devices answer from there.
MCIERROR mciSendString(const QString &command, char *returnString, unsigned returnLength);

// Sees every command: its text, its result and its reply, after it ran. Tests use it.
using MciCommandObserver = std::function<void(const QString &command, MCIERROR result, const QString &reply)>;
// Replaces the observer (empty: none); returns the previous one.
MciCommandObserver SetMciCommandObserver(MciCommandObserver observer);

// Closes every open device (when the program ends, the devices end with it).
void CloseAllMciDevices();

} // namespace media
