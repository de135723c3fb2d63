#pragma once

#include <QList>
#include <QStringView>

#include <string_view>

namespace history {

// Basic's Like operator, case-sensitive (binary comparison):
//   *        any run of characters, the empty run included
//   ?        exactly one character
//   #        one digit 0-9
//   [abc]    one character of the list; [a-z] a range, both ends included; [!abc] one character not
//            in the list. Inside brackets every character is itself: [*] [?] [#] [[] match those.
//            A "-" first or last in the list is itself; a "!" other than first is itself.
//   other    the character itself
// Where the pattern is not well formed, matching still ends and gives an answer:
//   "[" without a later "]"   the "[" is an ordinary character, and so is what follows it
//   "[]"                      matches the empty run (as in Basic); "[!]" any one character
//   "[z-a]"                   a range running downwards holds no character
// A character is a Unicode code point: a surrogate pair in UTF-16, a multi-byte sequence in UTF-8.
// A lone surrogate, or a byte that is no part of a valid UTF-8 sequence, counts as one character of
// its own that only the same unit matches.
//
// A pattern is read once into its elements; matching takes at most text length times pattern length
// steps (a mismatch returns only to the last "*", never further), so no text or pattern makes it slow
// beyond that.
class WildcardPattern
{
public:
    explicit WildcardPattern(QStringView pattern);
    // The same pattern given as UTF-8 bytes.
    static WildcardPattern FromUtf8(std::string_view pattern);

    bool Matches(QStringView text) const;
    // The same answer for the text as UTF-8 bytes.
    bool MatchesUtf8(std::string_view text) const;

private:
    enum class Kind : unsigned char { AnyRun, AnyOne, Digit, Literal, InList, NotInList };
    struct Element
    {
        Kind kind;
        char32_t literal = 0; // Literal
        qsizetype first = 0; // InList, NotInList: the ranges [first, first + count) of m_ranges
        qsizetype count = 0;
    };
    struct Range
    {
        char32_t low;
        char32_t high;
    };

    WildcardPattern() = default;
    void read(const QList<char32_t> &pattern);
    template <typename Text>
    bool matches(Text text) const;
    bool matchesOne(const Element &element, char32_t character) const;

    QList<Element> m_elements;
    QList<Range> m_ranges;
};

// One-off match of the text against the pattern (see WildcardPattern).
bool MatchesPattern(QStringView text, QStringView pattern);

} // namespace history
