#include "modShared.h"

#include <QByteArray>

namespace launcher::modShared {
namespace {

// Registered ids are 0xC000 + FNV-1a of the name, modulo 0x4000: the same in every process.
platform::UINT registerWindowMessage(const QByteArray &name)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return 0xC000u + hash % 0x4000u;
}

} // namespace

platform::UINT GetProtocolMessageId()
{
    static platform::UINT id = 0;
    if (id == 0)
        id = registerWindowMessage(QByteArrayLiteral("MSG_TESTMESSAGE"));
    return id;
}

} // namespace launcher::modShared
