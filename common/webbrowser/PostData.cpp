/*
 * Turns a form data text into post body bytes, and encodes single form values. convert does the
 * work and records in step how far it got. BuildPostData catches its RuntimeError and reports that
 * step through the given reporter, or through a message box when none is given. FormUrlEncode
 * stands apart and percent-encodes one value as UTF-8.
 */
#include "common/webbrowser/PostData.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"

#include <cstdint>

namespace webbrowser {

using basic::ErrOverflow;
using basic::RuntimeError;
using gui::MB_ICONSTOP;
using gui::ShowMessageBox;
namespace {

// The steps are numbered as the failure report names them. Counters are signed 16-bit numbers,
// as in the original, which is what limits a text to 32767 characters.
void convert(QByteArray &bytes, const QString &strPostData, int &step)
{
    step = 25;
    const qsizetype last = strPostData.size() - 1;
    if (last > INT16_MAX)
        throw RuntimeError(ErrOverflow, QStringLiteral("Overflow"));
    const auto n = static_cast<std::int16_t>(last);
    step = 45;
    // An empty text gives last = -1: convert returns at step 50 and bytes keeps its old contents.
    if (n < 0) {
        step = 50;
        return;
    }
    step = 65;
    // Sized before the loop, so a later throw leaves bytes at full size, holding the characters
    // copied so far followed by zeros.
    bytes = QByteArray(qsizetype(n) + 1, '\0');
    step = 75;
    for (std::int32_t i = 0; i <= n;) {
        step = 80;
        QChar character = strPostData.at(i);
        step = 90;
        // Only blanks change; '+', '&' and '%' are copied as they are, so the text must already be
        // encoded.
        if (character == QLatin1Char(' ')) {
            step = 95;
            character = QLatin1Char('+');
        }
        step = 110;
        // The locale's code page is UTF-8: only ASCII has a one-byte code.
        if (character.unicode() > 0x7F)
            throw RuntimeError(ErrOverflow, QStringLiteral("Overflow"));
        bytes[i] = static_cast<char>(character.unicode());
        step = 115;
        // A text of 32768 characters passes the first check (last is 32767) but fails here, after
        // its last byte is written.
        if (i == INT16_MAX)
            throw RuntimeError(ErrOverflow, QStringLiteral("Overflow"));
        ++i;
    }
}

} // namespace

void BuildPostData(QByteArray &bytes, const QString &strPostData, const PostDataReporter &report)
{
    int step = 0;
    // Only RuntimeError is caught; any other exception reaches the caller.
    try {
        convert(bytes, strPostData, step);
    } catch (const RuntimeError &error) {
        const QString prompt = ErrTextAtLine(error, step);
        const QString title = QStringLiteral("Error in BuildPostData()");
        if (report)
            report(prompt, MB_ICONSTOP, title);
        else
            ShowMessageBox(prompt, MB_ICONSTOP, title);
    }
}

QString FormUrlEncode(const QString &value)
{
    static const char hex[] = "0123456789ABCDEF";
    QString encoded;
    const QByteArray utf8 = value.toUtf8();
    // Three characters per byte is the longest an encoded value can be.
    encoded.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '*' || u == '-'
            || u == '.' || u == '_') {
            encoded += QLatin1Char(c);
        } else if (u == ' ') {
            encoded += QLatin1Char('+');
        } else {
            // For example, "a é" becomes "a+%C3%A9": é is the two UTF-8 bytes C3 A9.
            encoded += QLatin1Char('%');
            encoded += QLatin1Char(hex[u >> 4]);
            encoded += QLatin1Char(hex[u & 0x0F]);
        }
    }
    return encoded;
}

} // namespace webbrowser
