// Wildcard patterns as Basic's Like reads them, case-sensitive, and what they do with patterns that
// are not well formed; the same answers for UTF-8 text.
#include "common/history/WildcardPattern.h"

#include <QElapsedTimer>
#include <QTest>

using history::MatchesPattern;
using history::WildcardPattern;

// Data-driven tests of `MatchesPattern` and `WildcardPattern`. Each row of `matches_data` is
// checked by `matches` on `QString` text and by `utf8Text_sameAnswer` on its UTF-8 bytes. The two
// remaining slots cover byte input that is not valid UTF-8, and the running time of patterns with
// many stars.
class tst_WildcardPattern : public QObject
{
    Q_OBJECT

private slots:
    void matches_data();
    void matches();
    // Reuses every row of `matches_data`, so the UTF-8 path has to give the same answer as the
    // `QString` path for the same table.
    void utf8Text_sameAnswer_data() { matches_data(); }
    void utf8Text_sameAnswer();
    void strayUtf8Bytes_onlyTheSameByte();
    void manyStars_noRunawayBacktracking();
};

void tst_WildcardPattern::matches_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");

    // `QTest` needs a name for each row, so every row below carries its own label.
    const auto row = [](const char *name, const QString &text, const QString &pattern, bool expected) {
        QTest::newRow(name) << text << pattern << expected;
    };
    // Plain characters
    row("same text", "abc", "abc", true);
    row("empty both", "", "", true);
    // An empty pattern matches only empty text.
    row("empty pattern, text", "a", "", false);
    row("text longer", "abcd", "abc", false);
    row("text shorter", "ab", "abc", false);
    row("case differs", "ABC", "abc", false);
    // *
    row("star alone, empty text", "", "*", true);
    row("star alone", "anything at all", "*", true);
    // The star takes zero characters here: "a", then nothing, then "bc".
    row("star takes the empty run", "abc", "a*bc", true);
    row("star in the middle", "a-long-c", "a*c", true);
    row("star at both ends", "Visited: joe@http://x/word/y", "*word*", true);
    // The space inside "wo rd" leaves no run of four characters equal to "word".
    row("star at both ends, missing", "Visited: joe@http://x/wo rd/y", "*word*", false);
    // Trace: the star first takes nothing, so "bcd" is compared with "bcb" and fails; the star
    // then takes "bc", and "bcd" matches the last three characters.
    row("star must backtrack", "abcbcd", "a*bcd", true);
    row("star then suffix missing", "abcbce", "a*bcd", false);
    row("two stars", "xaybzc", "*a*b*c", true);
    // The stars keep their letters in order, and this text has b before a.
    row("two stars, order matters", "xbyazc", "*a*b*c", false);
    row("stars in a row", "abc", "a***c", true);
    row("star then a letter found late", "xxaxxab", "*ab", true);
    row("star then a letter found nowhere", "xxaxxa", "*b", false);
    // The first star takes "a" and the first b matches; the second star takes "a" and the last b
    // ends the text.
    row("star then a letter, then more after it", "abab", "*b*b", true);
    row("star then an accented letter", QString::fromUtf8("a\xC3\xA9x\xC3\xA9!"), QString::fromUtf8("*\xC3\xA9!"),
        true);
    // The pattern's pair has to be compared as one character against each position in the text.
    row("star then a pair", QString::fromUtf8("x\xF0\x9F\x98\x80y\xF0\x9F\x98\x80z"),
        QString::fromUtf8("*\xF0\x9F\x98\x80z"), true);
    // The two four-byte sequences differ only in their last byte, so the text never holds the
    // pattern's character.
    row("star then a pair found nowhere", QString::fromUtf8("x\xF0\x9F\x98\x81z"),
        QString::fromUtf8("*\xF0\x9F\x98\x80z"), false);
    row("star then ?", "ab", "*?", true);
    // "*?" needs at least one character, so empty text fails.
    row("star then ?, empty", "", "*?", false);
    // ?
    row("? one character", "abc", "a?c", true);
    row("? not zero characters", "ac", "a?c", false);
    row("? not two characters", "abbc", "a?c", false);
    // "?" takes the whole pair, so "a?c" matches three characters even though the text has four
    // UTF-16 units.
    row("? a surrogate pair as one",
        QString::fromUtf8("a\xF0\x9F\x98\x80"
                          "c"),
        "a?c", true);
    row("? a two-byte letter",
        QString::fromUtf8("a\xC3\xA9"
                          "c"),
        "a?c", true);
    // #
    row("# a digit", "a7c", "a#c", true);
    row("# not a letter", "abc", "a#c", false);
    // "#" takes only the digits 0 to 9, not other Unicode decimal digits.
    row("# not an Arabic-Indic digit",
        QString::fromUtf8("a\xD9\xA3"
                          "c"),
        "a#c", false);
    row("## two digits", "x42", "x##", true);
    // Lists
    row("list has it", "b", "[abc]", true);
    row("list lacks it", "d", "[abc]", false);
    row("list case-sensitive", "B", "[abc]", false);
    row("range inside", "m", "[a-z]", true);
    row("range low end", "a", "[a-z]", true);
    row("range high end", "z", "[a-z]", true);
    row("range outside", "M", "[a-z]", false);
    row("two ranges", "Q", "[a-zA-Z]", true);
    row("range and characters", "_", "[a-z_0]", true);
    row("not in list", "d", "[!abc]", true);
    row("not in list, in it", "a", "[!abc]", false);
    row("not in range", "5", "[!a-z]", true);
    // A negated list still takes exactly one character, so it fails on empty text.
    row("not in list takes one character", "", "[!abc]", false);
    // A list matches one character only; the "b" is left over.
    row("list takes one character", "ab", "[ab]", false);
    // Trace: "x-", a digit "1", ".", then "g" from [gj], "i" from [ip] and "f" from [fg].
    row("list then more", "x-1.gif", "x-#.[gj][ip][fg]", true);
    // Characters that are themselves inside a list
    row("[*] is a star", "a*c", "a[*]c", true);
    row("[*] is no run", "abbc", "a[*]c", false);
    row("[?] is a question mark", "a?c", "a[?]c", true);
    row("[?] is no any", "abc", "a[?]c", false);
    row("[#] is a hash", "a#c", "a[#]c", true);
    row("[#] is no digit", "a1c", "a[#]c", false);
    // "[" inside a list is plain, and the list ends at the first "]".
    row("[[] is a bracket", "a[c", "a[[]c", true);
    row("- first is itself", "-", "[-a]", true);
    row("- last is itself", "-", "[a-]", true);
    // A "-" at the end is plain, so "[a-]" holds only "a" and "-".
    row("- last, not a range", "b", "[a-]", false);
    // "!" negates only in first place; anywhere else in the list it is a member.
    row("! not first is itself", "!", "[a!]", true);
    // The first "!" negates and the second is the member, so this means "anything but !".
    row("[!!] not an exclamation mark", "!", "[!!]", false);
    row("] outside a list is itself", "a]", "a]", true);
    row("! outside a list is itself", "a!", "a!", true);
    // Not well formed
    row("[ without ] is itself", "a[b", "a[b", true);
    row("[ without ], no other meaning", "ab", "a[b", false);
    row("[! without ] is itself", "[!x", "[!x", true);
    // The unclosed "[" matches itself, the star then takes "xy", and "z" ends the text.
    row("[ without ], later star works", "[xyz", "[*z", true);
    // An empty list "[]" matches the empty run, so it consumes nothing.
    row("[] is the empty run", "ac", "a[]c", true);
    row("[] takes no character", "abc", "a[]c", false);
    row("[] at the end", "a", "a[]", true);
    // "[]" closes at once, so the second "]" is a plain character after it.
    row("[]] is the empty run then ]", "a]", "a[]]", true);
    // A negated empty list excludes nothing, so it takes any one character, but only one.
    row("[!] any one character", "abc", "a[!]c", true);
    row("[!] not zero characters", "ac", "a[!]c", false);
    // A range whose start lies above its end holds nothing, so its negation matches every
    // character.
    row("downward range holds nothing", "m", "[z-a]", false);
    row("downward range, not in it", "m", "[!z-a]", true);
    // Range ends and the text are compared by code point, not byte by byte.
    row("range ends are code points", QString::fromUtf8("\xC3\xA9"), QString::fromUtf8("[\xC3\xA0-\xC3\xBF]"), true);
    row("a pair in a list", QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("[a\xF0\x9F\x98\x80]"), true);
    // Lone surrogates are characters of their own
    row("lone surrogate, same", QString(QChar(0xD800)), QString(QChar(0xD800)), true);
    row("lone surrogate, ? takes it", QString(QChar(0xDC00)) + 'x', "?x", true);
    row("star then a lone surrogate", QStringLiteral("ab") + QChar(0xD800) + 'c',
        QStringLiteral("*") + QChar(0xD800) + 'c', true);
    // The text is one character, a full pair; the pattern's lone surrogate is a different
    // character, so it does not match the pair's first half.
    row("lone high surrogate is not half a pair", QString::fromUtf8("\xF0\x9F\x98\x80"), QString(QChar(0xD83D)) + '*',
        false);
}

void tst_WildcardPattern::matches()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);
    // The one-call function and a compiled pattern must agree with the expected answer.
    QCOMPARE(MatchesPattern(text, pattern), expected);
    // A pattern read once answers the same for every text it is asked about.
    const WildcardPattern compiled(pattern);
    // Asking about an unrelated text first checks that one `Matches` call leaves nothing behind
    // that changes the next answer.
    QCOMPARE(compiled.Matches(QStringLiteral("unrelated")), MatchesPattern(QStringLiteral("unrelated"), pattern));
    QCOMPARE(compiled.Matches(text), expected);
}

void tst_WildcardPattern::utf8Text_sameAnswer()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);
    // Lone surrogates have no UTF-8 form: the way there and back changes them.
    const auto lone = [](const QString &s) { return QString::fromUtf8(s.toUtf8()) != s; };
    if (lone(text) || lone(pattern))
        QSKIP("no UTF-8 form");
    const QByteArray text8 = text.toUtf8();
    const QByteArray pattern8 = pattern.toUtf8();
    // The pattern and text go in as pointer and length, so the matcher reads only bytes, never
    // `QString`.
    QCOMPARE(WildcardPattern::FromUtf8({pattern8.constData(), std::size_t(pattern8.size())})
                 .MatchesUtf8({text8.constData(), std::size_t(text8.size())}),
             expected);
}

void tst_WildcardPattern::strayUtf8Bytes_onlyTheSameByte()
{
    // Passing `std::string_view` literals straight in lets invalid UTF-8 reach the matcher
    // unchanged.
    const auto matches8 = [](std::string_view text, std::string_view pattern) {
        return WildcardPattern::FromUtf8(pattern).MatchesUtf8(text);
    };
    // A stray continuation byte, a cut-off sequence and an overlong form are one character each.
    QVERIFY(matches8("a\x80"
                     "c",
                     "a?c"));
    // A lead byte cut off at the end of the text still counts as one character.
    QVERIFY(matches8("a\xC3", "a?"));
    // Each byte of this overlong form counts on its own, so it takes two "?".
    QVERIFY(matches8("\xC0\xAF", "??"));
    QVERIFY(matches8("a\x80"
                     "c",
                     "a\x80"
                     "c"));
    QVERIFY(matches8("ab\x80"
                     "c",
                     "*\x80"
                     "c"));
    // After the star, a stray byte matches only the same byte value.
    QVERIFY(!matches8("ab\x81"
                      "c",
                      "*\x80"
                      "c"));
    // The bytes of a character inside a longer sequence are not that character.
    QVERIFY(!matches8("\xE2\x82\xAC", "*\x82\xAC"));
    QVERIFY(!matches8("a\x80"
                      "c",
                      "a\x81"
                      "c"));
    // A stray byte is not the code point of the same number.
    QVERIFY(!matches8("\x80", "\xC2\x80"));
    QVERIFY(!matches8("\xE9", "\xC3\xA9"));
}

void tst_WildcardPattern::manyStars_noRunawayBacktracking()
{
    // A pattern that makes naive backtracking try every way to split the text among the stars.
    const QString text = QString(4000, QLatin1Char('a'));
    // The final "b" never occurs in the text, so every way of splitting the text among the stars
    // fails.
    const QString pattern = QStringLiteral("*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b");
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!MatchesPattern(text, pattern));
    // Text length times pattern length is some 10^5 steps: far below a second even on a slow machine,
    // where the naive way would not finish at all.
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
}

// No application object is created, because nothing here needs an event loop.
QTEST_APPLESS_MAIN(tst_WildcardPattern)
#include "tst_wildcardpattern.moc"
