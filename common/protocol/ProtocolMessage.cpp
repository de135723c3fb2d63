/*
 * Caches the registered message's id; while it is 0, each call registers the name again.
 */
#include "common/protocol/ProtocolMessage.h"

#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"

namespace protocol {

platform::UINT GetProtocolMessageId()
{
    static platform::UINT id = 0;
    if (id == 0)
        id = platform::RegisterWindowMessage(TestMessageName);
    return id;
}

} // namespace protocol
