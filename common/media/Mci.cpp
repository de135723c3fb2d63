/*
 * Gives the process one command interpreter and one command observer, each a static made on first
 * use. mciSendString clears the caller's buffer and runs the command through the interpreter. On
 * success it copies the reply into the buffer, then shows the command to the observer if one is
 * set. The interpreter's first use also registers a routine that closes every device and ends all
 * sound when the application object goes.
 */
#include "common/media/Mci.h"

#include "common/media/MciInterpreter.h"
#include "common/media/Playback.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstring>

namespace media {

namespace {

MciCommandObserver &observer()
{
    static MciCommandObserver current;
    return current;
}

void closeAllAtExit()
{
    CloseAllMciDevices();
    Playback::EndAllSound();
}

// The devices of the process. They close before the application object goes, with the audio outputs
// and their threads.
MciInterpreter &interpreter()
{
    static MciInterpreter instance;
    static const bool closesAtExit = [] {
        qAddPostRoutine(closeAllAtExit);
        return true;
    }();
    (void)closesAtExit;
    return instance;
}

MCIERROR copyReply(const QString &reply, char *returnString, unsigned returnLength)
{
    if (!returnString || returnLength == 0)
        return MCIERR_NO_ERROR;
    const QByteArray bytes = reply.toLocal8Bit();
    // One character is kept for the NUL: with returnLength 4 and reply "12345", three bytes are
    // copied, the fourth becomes NUL, and the result is MCIERR_PARAM_OVERFLOW.
    const std::size_t fits = std::min<std::size_t>(std::size_t(bytes.size()), returnLength - 1);
    std::memcpy(returnString, bytes.constData(), fits);
    returnString[fits] = '\0';
    return fits < std::size_t(bytes.size()) ? MCIERR_PARAM_OVERFLOW : MCIERR_NO_ERROR;
}

} // namespace

MCIERROR mciSendString(const QString &command, char *returnString, unsigned returnLength)
{
    if (returnString && returnLength > 0)
        returnString[0] = '\0';
    QString reply;
    MCIERROR result = interpreter().execute(command, reply);
    if (result == MCIERR_NO_ERROR)
        result = copyReply(reply, returnString, returnLength);
    // The observer gets the whole reply text, even when the caller's copy was cut.
    if (observer())
        observer()(command, result, reply);
    return result;
}

MciCommandObserver SetMciCommandObserver(MciCommandObserver replacement)
{
    return std::exchange(observer(), std::move(replacement));
}

void CloseAllMciDevices()
{
    interpreter().closeAll();
}

} // namespace media
