#pragma once

#include "common/platform/windows/StatusWindow.h"

namespace launcher {
class BrowserLink;
}

namespace launcher::modClient {

// The hub window's procedure before the hook; empty until HookStatusWindow.
extern platform::WindowProc OldWindowProc;

// Puts StatusWindowProc in place as the window's procedure and keeps the previous one; the
// protocol's messages then go to the link.
void HookStatusWindow(platform::StatusWindow &window, BrowserLink &link);
// Puts the kept procedure back.
void UnhookStatusWindow(platform::StatusWindow &window);
// A link that goes away stops receiving (its window goes with it, so nothing is put back).
void ForgetLink(const BrowserLink &link);

// The hub's replacement procedure: the protocol's two messages go to the link, all others on to
// the previous procedure.
platform::LRESULT StatusWindowProc(platform::StatusWindow &window, platform::UINT message, platform::WPARAM wParam,
                                   platform::LPARAM lParam);

} // namespace launcher::modClient
