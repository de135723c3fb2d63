#pragma once

#include "common/platform/windows/WindowTypes.h"

namespace protocol {

// The id of the registered message "MSG_TESTMESSAGE", registered on first use and kept.
platform::UINT GetProtocolMessageId();

} // namespace protocol
