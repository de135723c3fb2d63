#pragma once

#include "common/platform/windows/WindowTypes.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// One message on the wire between status windows. Request, little endian:
//   0  4  magic "TWM1"
//   4  4  message: a registered id (0xC000..0xFFFF) or WM_COPYDATA
//   8  4  wParam, signed (the code)
//  12  4  registered message: lParam (signed); copy-data: the data kind
//  16  4  byte count: 0 for a registered message; copy-data: the record's byte count
//  20  n  copy-data only: the bytes
// Reply: 4 bytes, the signed result of the window procedure.
constexpr std::size_t FrameHeaderSize = 20;
constexpr std::size_t FrameReplySize = 4;
constexpr std::uint32_t MaxCopyDataBytes = 1024 * 1024;
constexpr UINT FirstRegisteredMessage = 0xC000;
constexpr UINT LastRegisteredMessage = 0xFFFF;

struct WindowFrame
{
    UINT message = 0;
    std::int32_t wParam = 0;
    std::int32_t lParam = 0; // copy-data: the data kind
    QByteArray data; // copy-data: the record's bytes
};

enum class FrameState {
    Incomplete, // a valid beginning; more bytes are needed
    Complete, // a whole frame, in `frame`, `size` bytes long
    Malformed, // can never become a valid frame: drop the connection
};

struct FrameParse
{
    FrameState state = FrameState::Incomplete;
    WindowFrame frame;
    // Complete: the frame's length. Incomplete: the length the frame needs, or 0 while its header
    // is still partial.
    std::size_t size = 0;
};

bool IsRegisteredMessage(UINT message);
// Only registered messages and copy-data travel between processes.
bool IsWireMessage(UINT message);

// Reads a frame from the start of the bytes. Pure: no state, no allocation beyond the result.
FrameParse ParseWindowFrame(const char *bytes, std::size_t size);

// The bytes of a frame; empty when the frame breaks a rule of the format (a message that does not
// travel, an odd or too large byte count, data on a registered message).
QByteArray EncodeWindowFrame(const WindowFrame &frame);

QByteArray EncodeFrameReply(std::int32_t result);
// The result, or nothing while fewer than four bytes are given.
std::optional<std::int32_t> ParseFrameReply(const char *bytes, std::size_t size);

} // namespace platform
