#pragma once

#include <cstdint>

namespace platform {

// Win32-sized message parameters: the protocol's codes and results are 32-bit on the wire, but in
// the process a parameter may carry an address (the copy-data record).
using UINT = std::uint32_t;
using WPARAM = std::intptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_MOUSEMOVE = 0x0200;

// The copy-data record: the receiver reads the text from lpData during the call only.
struct COPYDATASTRUCT
{
    std::intptr_t dwData = 0;
    std::uint32_t cbData = 0;
    const void *lpData = nullptr;
};

} // namespace platform
