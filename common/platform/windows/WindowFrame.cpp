/*
 * Converts status-window messages to and from the little-endian frame layout, and the signed
 * result to and from the four-byte reply. ParseWindowFrame works on a buffer that grows as bytes
 * arrive and reports Malformed as early as the bytes allow, so a reader can drop a bad connection
 * before its header is whole. EncodeWindowFrame applies the same byte-count rule and returns empty
 * for a frame the parser would refuse.
 */
#include "common/platform/windows/WindowFrame.h"

#include <QtEndian>
#include <cstring>

namespace platform {
namespace {

constexpr char Magic[4] = {'T', 'W', 'M', '1'};

std::uint32_t readU32(const char *at)
{
    return qFromLittleEndian<std::uint32_t>(at);
}

void appendU32(QByteArray &out, std::uint32_t value)
{
    char bytes[4];
    qToLittleEndian<std::uint32_t>(value, bytes);
    out.append(bytes, 4);
}

bool byteCountAllowed(UINT message, std::uint32_t count)
{
    // Copy-data carries an even byte count of at most 1048576; a registered message carries none.
    if (message == WM_COPYDATA)
        return count % 2 == 0 && count <= MaxCopyDataBytes;
    return count == 0;
}

} // namespace

bool IsRegisteredMessage(UINT message)
{
    return message >= FirstRegisteredMessage && message <= LastRegisteredMessage;
}

bool IsWireMessage(UINT message)
{
    return message == WM_COPYDATA || IsRegisteredMessage(message);
}

FrameParse ParseWindowFrame(const char *bytes, std::size_t size)
{
    FrameParse parse;
    // A wrong magic is known from its first byte: no need to wait for the rest.
    if (size > 0 && std::memcmp(bytes, Magic, std::min(size, sizeof Magic)) != 0) {
        parse.state = FrameState::Malformed;
        return parse;
    }
    if (size >= 8 && !IsWireMessage(readU32(bytes + 4))) {
        parse.state = FrameState::Malformed;
        return parse;
    }
    if (size < FrameHeaderSize)
        return parse;

    const UINT message = readU32(bytes + 4);
    const std::uint32_t count = readU32(bytes + 16);
    if (!byteCountAllowed(message, count)) {
        parse.state = FrameState::Malformed;
        return parse;
    }
    // Incomplete results carry this size too: copy-data with 10 bytes needs 20 + 10 = 30, so a
    // 25-byte buffer gives Incomplete with size 30.
    parse.size = FrameHeaderSize + count;
    if (size < parse.size)
        return parse;

    parse.state = FrameState::Complete;
    parse.frame.message = message;
    parse.frame.wParam = static_cast<std::int32_t>(readU32(bytes + 8));
    parse.frame.lParam = static_cast<std::int32_t>(readU32(bytes + 12));
    parse.frame.data = QByteArray(bytes + FrameHeaderSize, qsizetype(count));
    return parse;
}

QByteArray EncodeWindowFrame(const WindowFrame &frame)
{
    const auto count = static_cast<std::uint64_t>(frame.data.size());
    // The size is checked in 64 bits before narrowing, so a size above the 32-bit range cannot
    // wrap into an allowed count.
    if (!IsWireMessage(frame.message) || count > MaxCopyDataBytes
        || !byteCountAllowed(frame.message, std::uint32_t(count)))
        return {};
    QByteArray out;
    out.reserve(qsizetype(FrameHeaderSize + count));
    out.append(Magic, sizeof Magic);
    appendU32(out, frame.message);
    appendU32(out, static_cast<std::uint32_t>(frame.wParam));
    appendU32(out, static_cast<std::uint32_t>(frame.lParam));
    appendU32(out, std::uint32_t(count));
    out.append(frame.data);
    return out;
}

QByteArray EncodeFrameReply(std::int32_t result)
{
    QByteArray out;
    // The result travels as its 32-bit pattern: -1 goes out as FF FF FF FF and ParseFrameReply
    // reads it back as -1.
    appendU32(out, static_cast<std::uint32_t>(result));
    return out;
}

std::optional<std::int32_t> ParseFrameReply(const char *bytes, std::size_t size)
{
    if (size < FrameReplySize)
        return std::nullopt;
    return static_cast<std::int32_t>(readU32(bytes));
}

} // namespace platform
