/*
 * Turns one command string into an MciCommand. splitWords cuts the text into words at spaces and
 * tabs. ParseMciCommand takes the first word as the verb and the second as the device. It
 * lower-cases the verb and the words after the device but leaves the device as written.
 */
#include "common/media/MciCommand.h"

namespace media {

namespace {

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Splits the text into words. Inside double quotes a doubled quote stands for one, so that any file
// name can be a device name. False when a quote is left open.
bool splitWords(const QString &text, QStringList &words)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (true) {
        while (i < n && isBlank(text.at(i)))
            ++i;
        if (i >= n)
            return true;
        // A quoted word may be empty, as "" gives an empty word, which a bare word never is. Text
        // glued to a closing quote starts a new word: "a"b gives the two words a and b.
        if (text.at(i) == QLatin1Char('"')) {
            QString word;
            ++i;
            while (true) {
                const qsizetype close = text.indexOf(QLatin1Char('"'), i);
                if (close < 0)
                    return false;
                word += QStringView(text).sliced(i, close - i);
                i = close + 1;
                // A quote right after the closing one continues the word with one literal quote,
                // so "a""b" gives a"b.
                if (i < n && text.at(i) == QLatin1Char('"')) {
                    word += QLatin1Char('"');
                    ++i;
                    continue;
                }
                break;
            }
            words << word;
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(text.at(i)))
                ++i;
            words << text.mid(start, i - start);
        }
    }
}

} // namespace

MciCommand ParseMciCommand(const QString &text)
{
    MciCommand command;
    QStringList words;
    if (!splitWords(text, words)) {
        command.error = MCIERR_NO_CLOSING_QUOTE;
        return command;
    }
    if (words.isEmpty()) {
        command.error = MCIERR_MISSING_COMMAND_STRING;
        return command;
    }
    command.verb = words.takeFirst().toLower();
    if (!words.isEmpty()) {
        command.device = words.takeFirst();
        command.deviceGiven = true;
    }
    for (const QString &word : std::as_const(words))
        command.arguments << word.toLower();
    return command;
}

} // namespace media
