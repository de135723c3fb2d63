// Wildcard patterns: any bytes as a text and a pattern (the first byte tells where the text ends).
// Matching ends on every input; UTF-8 bytes and the same characters in UTF-16 get the same answer;
// a pattern that spells out the text with every wildcard character in brackets matches it, and a
// pattern still matches with a star added before and after it.
#include "common/history/WildcardPattern.h"

#include <QString>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

QString spelledOut(const QString &text)
{
    QString pattern;
    for (const QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            pattern += QLatin1Char('[') + c + QLatin1Char(']');
        else
            pattern += c;
    }
    return pattern;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using history::WildcardPattern;
    if (size == 0)
        return 0;
    const std::size_t split = std::min<std::size_t>(data[0], size - 1);
    const std::string_view text8(reinterpret_cast<const char *>(data) + 1, split);
    const std::string_view pattern8(reinterpret_cast<const char *>(data) + 1 + split, size - 1 - split);
    const bool matched8 = WildcardPattern::FromUtf8(pattern8).MatchesUtf8(text8);

    const QString text = QString::fromUtf8(text8.data(), qsizetype(text8.size()));
    const QString pattern = QString::fromUtf8(pattern8.data(), qsizetype(pattern8.size()));
    const bool matched = history::MatchesPattern(text, pattern);
    // Only valid UTF-8 means the same characters in both forms.
    if (text.toUtf8() == QByteArrayView(text8.data(), qsizetype(text8.size()))
        && pattern.toUtf8() == QByteArrayView(pattern8.data(), qsizetype(pattern8.size())) && matched != matched8)
        std::abort();

    if (!history::MatchesPattern(text, spelledOut(text)))
        std::abort();
    if (!history::MatchesPattern(text, QStringLiteral("*")))
        std::abort();
    if (matched && !history::MatchesPattern(text, QLatin1Char('*') + pattern + QLatin1Char('*')))
        std::abort();
    return 0;
}
