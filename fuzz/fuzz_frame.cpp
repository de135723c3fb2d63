// Arbitrary bytes into the window-message frame decoder, as a receiver reads them off a connection.
#include "common/basic/BasicText.h"
#include "common/platform/windows/WindowFrame.h"
#include "common/protocol/ProtocolText.h"
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto *bytes = reinterpret_cast<const char *>(data);
    const platform::FrameParse parse = platform::ParseWindowFrame(bytes, size);

    switch (parse.state) {
    case platform::FrameState::Complete: {
        // A frame that was accepted is whole, in the input, and encodes back to the same bytes.
        if (parse.size > size || parse.size < platform::FrameHeaderSize)
            std::abort();
        const QByteArray again = platform::EncodeWindowFrame(parse.frame);
        if (std::size_t(again.size()) != parse.size || std::memcmp(again.constData(), bytes, parse.size) != 0)
            std::abort();
        if (parse.frame.message == platform::WM_COPYDATA) {
            const QString text = protocol::DecodeCopyDataText(parse.frame.data.constData(),
                                                              std::uint32_t(parse.frame.data.size()));
            if (protocol::EncodeCopyDataText(text) != parse.frame.data)
                std::abort();
            (void)protocol::SplitFields(basic::TrimBlanks(text));
        }
        break;
    }
    case platform::FrameState::Incomplete:
        // Waiting for more is only right while the input is shorter than the frame.
        if (parse.size != 0 && parse.size <= size)
            std::abort();
        if (parse.size > platform::FrameHeaderSize + platform::MaxCopyDataBytes)
            std::abort();
        break;
    case platform::FrameState::Malformed:
        // The verdict must not change as more bytes arrive.
        if (size > 0 && platform::ParseWindowFrame(bytes, size - 1).state == platform::FrameState::Complete)
            std::abort();
        break;
    }
    (void)platform::ParseFrameReply(bytes, size);
    return 0;
}
