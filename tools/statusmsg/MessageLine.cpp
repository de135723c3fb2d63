/*
 * Turns one received window message into a printable line. A WM_COPYDATA message shows its code,
 * data kind, byte count and decoded text with escapes. Any other message shows its number in hex,
 * adds the test message's name when it matches, and shows wParam and lParam.
 */
#include "tools/statusmsg/MessageLine.h"

#include "common/platform/windows/WindowFrame.h"
#include "common/platform/windows/WindowMessages.h"
#include "common/protocol/Protocol.h"
#include "common/protocol/ProtocolText.h"

namespace statusmsg {
namespace {

// Uppercase hex, zero-padded to at least `width` digits: hex(0xA, 4) gives "000A". Longer values
// are kept whole.
QString hex(unsigned value, int width)
{
    return QString::number(value, 16).toUpper().rightJustified(width, QLatin1Char('0'));
}

} // namespace

QString EscapeText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text.at(i);
        const char16_t code = unit.unicode();
        // A valid high-low surrogate pair is copied unchanged, and i is advanced past the low
        // half.
        if (unit.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += unit;
            out += text.at(++i);
        } else if (unit.isSurrogate()) {
            out += QLatin1String("\\u") + hex(code, 4);
        } else if (code == u'\\') {
            out += QLatin1String("\\\\");
        } else if (code == u'\n') {
            out += QLatin1String("\\n");
        } else if (code == u'\r') {
            out += QLatin1String("\\r");
        } else if (code == u'\t') {
            out += QLatin1String("\\t");
        } else if (code < 0x20 || code == 0x7F) {
            out += QLatin1String("\\x") + hex(code, 2);
        } else {
            out += unit;
        }
    }
    return out;
}

QString DescribeMessage(platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam)
{
    if (message == platform::WM_COPYDATA) {
        const auto &record = *reinterpret_cast<const platform::COPYDATASTRUCT *>(lParam);
        return QStringLiteral("copydata code=%1 kind=%2 bytes=%3 text=%4")
            .arg(wParam)
            .arg(record.dwData)
            .arg(record.cbData)
            .arg(EscapeText(protocol::DecodeCopyDataText(record)));
    }
    QString line = QLatin1String("registered message=0x") + hex(message, 4);
    // The number registered for the test message name is looked up on each call and compared, to
    // decide whether the name is shown.
    if (message == platform::RegisterWindowMessage(protocol::TestMessageName))
        line += QStringLiteral(" name=") + protocol::TestMessageName;
    return line + QStringLiteral(" code=%1 lparam=%2").arg(wParam).arg(lParam);
}

} // namespace statusmsg
