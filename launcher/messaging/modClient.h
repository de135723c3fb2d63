#pragma once

#include "common/platform/windows/StatusWindow.h"

namespace launcher::modClient {

// The hub window's procedure before the hook; empty until HookStatusWindow.
extern platform::WindowProc OldWindowProc;

// Puts StatusWindowProc in place as the window's procedure and keeps the previous one.
void HookStatusWindow(platform::StatusWindow &window);
// Puts the kept procedure back.
void UnhookStatusWindow(platform::StatusWindow &window);

// The hub's replacement procedure: the protocol's two messages go to the hub, all others on to the
// previous procedure.
platform::LRESULT StatusWindowProc(platform::StatusWindow &window, platform::UINT message, platform::WPARAM wParam,
                                   platform::LPARAM lParam);

} // namespace launcher::modClient
