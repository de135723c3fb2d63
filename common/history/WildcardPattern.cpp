#include "common/history/WildcardPattern.h"

namespace history {
namespace {

// Past the last code point: a byte that is no part of a valid UTF-8 sequence becomes a character
// that no decoded code point can equal.
constexpr char32_t StrayByteBase = 0x110000;

// Characters of UTF-16 text, one at a time from a position.
struct Utf16Text
{
    QStringView text;

    bool atEnd(qsizetype at) const { return at >= text.size(); }
    char32_t next(qsizetype &at) const
    {
        const char16_t unit = text[at++].unicode();
        if (QChar::isHighSurrogate(unit) && at < text.size() && QChar::isLowSurrogate(text[at].unicode()))
            return QChar::surrogateToUcs4(unit, text[at++].unicode());
        return unit;
    }
    // The position of the next character that is this code point, from a character's start; -1 if none.
    qsizetype find(char32_t character, qsizetype from) const
    {
        if (character < 0x10000 && !QChar::isSurrogate(character))
            return text.indexOf(QChar(char16_t(character)), from);
        for (qsizetype at = from; !atEnd(at);) {
            const qsizetype start = at;
            if (next(at) == character)
                return start;
        }
        return -1;
    }
};

// Characters of UTF-8 text, one at a time from a position.
struct Utf8Text
{
    std::string_view text;

    bool atEnd(qsizetype at) const { return at >= qsizetype(text.size()); }
    char32_t next(qsizetype &at) const
    {
        const unsigned char lead = unit(at);
        if (lead < 0x80) {
            ++at;
            return lead;
        }
        // The valid sequences (RFC 3629): no overlong forms, no surrogates, nothing past U+10FFFF.
        int length = 0;
        char32_t value = 0;
        unsigned char secondLow = 0x80;
        unsigned char secondHigh = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            value = lead & 0x0F;
            if (lead == 0xE0)
                secondLow = 0xA0;
            else if (lead == 0xED)
                secondHigh = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            value = lead & 0x07;
            if (lead == 0xF0)
                secondLow = 0x90;
            else if (lead == 0xF4)
                secondHigh = 0x8F;
        }
        if (length == 0 || at + length > qsizetype(text.size()))
            return stray(at, lead);
        for (int i = 1; i < length; ++i) {
            const unsigned char following = unit(at + i);
            const unsigned char low = i == 1 ? secondLow : 0x80;
            const unsigned char high = i == 1 ? secondHigh : 0xBF;
            if (following < low || following > high)
                return stray(at, lead);
            value = (value << 6) | (following & 0x3F);
        }
        at += length;
        return value;
    }

    // The position of the next character that is this code point, from a character's start; -1 if none.
    // A valid sequence starts with a byte that never occurs inside another one, so finding its bytes
    // finds the character.
    qsizetype find(char32_t character, qsizetype from) const
    {
        char bytes[4];
        std::size_t length = 0;
        if (character < 0x80) {
            bytes[length++] = char(character);
        } else if (character < 0x800) {
            bytes[length++] = char(0xC0 | (character >> 6));
            bytes[length++] = char(0x80 | (character & 0x3F));
        } else if (character < 0x10000) {
            bytes[length++] = char(0xE0 | (character >> 12));
            bytes[length++] = char(0x80 | ((character >> 6) & 0x3F));
            bytes[length++] = char(0x80 | (character & 0x3F));
        } else if (character < StrayByteBase) {
            bytes[length++] = char(0xF0 | (character >> 18));
            bytes[length++] = char(0x80 | ((character >> 12) & 0x3F));
            bytes[length++] = char(0x80 | ((character >> 6) & 0x3F));
            bytes[length++] = char(0x80 | (character & 0x3F));
        }
        if (length == 0 || (character >= 0xD800 && character <= 0xDFFF)) {
            // A stray byte (or a surrogate, which UTF-8 text never holds as one character).
            for (qsizetype at = from; !atEnd(at);) {
                const qsizetype start = at;
                if (next(at) == character)
                    return start;
            }
            return -1;
        }
        const std::size_t found = text.find(std::string_view(bytes, length), std::size_t(from));
        return found == std::string_view::npos ? -1 : qsizetype(found);
    }

private:
    unsigned char unit(qsizetype at) const { return static_cast<unsigned char>(text[std::size_t(at)]); }
    static char32_t stray(qsizetype &at, unsigned char byte)
    {
        ++at;
        return StrayByteBase + byte;
    }
};

template <typename Text>
QList<char32_t> charactersOf(Text text)
{
    QList<char32_t> characters;
    for (qsizetype at = 0; !text.atEnd(at);)
        characters.append(text.next(at));
    return characters;
}

} // namespace

WildcardPattern::WildcardPattern(QStringView pattern)
{
    read(charactersOf(Utf16Text {pattern}));
}

WildcardPattern WildcardPattern::FromUtf8(std::string_view pattern)
{
    WildcardPattern compiled;
    compiled.read(charactersOf(Utf8Text {pattern}));
    return compiled;
}

bool WildcardPattern::Matches(QStringView text) const
{
    return matches(Utf16Text {text});
}

bool WildcardPattern::MatchesUtf8(std::string_view text) const
{
    return matches(Utf8Text {text});
}

void WildcardPattern::read(const QList<char32_t> &pattern)
{
    const qsizetype size = pattern.size();
    for (qsizetype at = 0; at < size; ++at) {
        const char32_t character = pattern[at];
        if (character == U'*') {
            // A run of stars matches what one star matches.
            if (m_elements.isEmpty() || m_elements.last().kind != Kind::AnyRun)
                m_elements.append({Kind::AnyRun});
            continue;
        }
        if (character == U'?') {
            m_elements.append({Kind::AnyOne});
            continue;
        }
        if (character == U'#') {
            m_elements.append({Kind::Digit});
            continue;
        }
        const qsizetype close = character == U'[' ? pattern.indexOf(U']', at + 1) : -1;
        if (close < 0) {
            m_elements.append({Kind::Literal, character});
            continue;
        }
        qsizetype from = at + 1;
        const bool negated = from < close && pattern[from] == U'!';
        if (negated)
            ++from;
        at = close;
        // "[]" stands for the empty run, which adds nothing to match.
        if (from == close && !negated)
            continue;
        Element list {negated ? Kind::NotInList : Kind::InList, 0, m_ranges.size(), 0};
        while (from < close) {
            const char32_t low = pattern[from];
            if (from + 2 < close && pattern[from + 1] == U'-') {
                m_ranges.append({low, pattern[from + 2]});
                from += 3;
            } else {
                m_ranges.append({low, low});
                ++from;
            }
        }
        list.count = m_ranges.size() - list.first;
        m_elements.append(list);
    }
}

bool WildcardPattern::matchesOne(const Element &element, char32_t character) const
{
    switch (element.kind) {
    case Kind::AnyOne:
        return true;
    case Kind::Digit:
        return character >= U'0' && character <= U'9';
    case Kind::Literal:
        return character == element.literal;
    case Kind::InList:
    case Kind::NotInList: {
        bool inList = false;
        for (qsizetype i = element.first; i < element.first + element.count && !inList; ++i)
            inList = m_ranges[i].low <= character && character <= m_ranges[i].high;
        return inList == (element.kind == Kind::InList);
    }
    case Kind::AnyRun:
        break;
    }
    return false;
}

template <typename Text>
bool WildcardPattern::matches(Text text) const
{
    const qsizetype count = m_elements.size();
    qsizetype element = 0;
    qsizetype at = 0;
    // Where the pattern resumes after the last star seen, and the text position that star's run ends
    // at so far; -1 before any star.
    qsizetype afterStar = -1;
    qsizetype starEnd = 0;
    // When a character must follow the star, the star's run can end only where that character is.
    const auto skipToLiteral = [&] {
        const Element &following = m_elements[afterStar];
        if (following.kind != Kind::Literal)
            return true;
        starEnd = text.find(following.literal, starEnd);
        return starEnd >= 0;
    };
    while (!text.atEnd(at)) {
        if (element < count && m_elements[element].kind == Kind::AnyRun) {
            afterStar = ++element;
            starEnd = at;
            if (afterStar == count)
                return true; // a final star takes whatever is left
            if (!skipToLiteral())
                return false;
            at = starEnd;
            continue;
        }
        if (element < count) {
            qsizetype next = at;
            if (matchesOne(m_elements[element], text.next(next))) {
                ++element;
                at = next;
                continue;
            }
        }
        if (afterStar < 0)
            return false;
        // The last star takes one more character, and the rest of the pattern starts again after it.
        // Earlier stars never need to take more: what the last one can absorb covers it.
        text.next(starEnd);
        if (!skipToLiteral())
            return false;
        at = starEnd;
        element = afterStar;
    }
    while (element < count && m_elements[element].kind == Kind::AnyRun)
        ++element;
    return element == count;
}

bool MatchesPattern(QStringView text, QStringView pattern)
{
    return WildcardPattern(pattern).Matches(text);
}

} // namespace history
