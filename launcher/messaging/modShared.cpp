/*
 * Registers the protocol's window message and caches its id; while the id is 0, each call
 * registers it again.
 */
#include "launcher/messaging/modShared.h"

#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"

namespace launcher::modShared {

platform::UINT GetProtocolMessageId()
{
    static platform::UINT id = 0;
    if (id == 0)
        id = platform::RegisterWindowMessage(protocol::TestMessageName);
    return id;
}

} // namespace launcher::modShared
