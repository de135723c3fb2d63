/*
 * Holds an INI file as a list of raw lines, each with its own line end, so untouched lines
 * serialize back unchanged. Lookups decode each line as UTF-8 on every call and match section and
 * key names without regard to case. setValue() either replaces one key line or inserts lines
 * through insertLine(), which keeps the file's kind of line end. No index is kept, so each lookup
 * scans the lines again.
 */
#include "common/platform/store/IniDocument.h"

namespace platform {
namespace {

// The UTF-8 byte order mark. Only a leading one on the first line is skipped, and only for
// matching.
const QByteArray ByteOrderMark("\xEF\xBB\xBF");

bool isSectionHeader(const QString &line, QString *name = nullptr)
{
    const QString trimmed = line.trimmed();
    // "  [ Main ]  " gives "Main"; "[]" is a header with an empty name. "[a] ; note" is no header,
    // since it does not end in ']'.
    if (trimmed.size() < 2 || !trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = trimmed.mid(1, trimmed.size() - 2).trimmed();
    return true;
}

bool keyOf(const QString &line, QString *key, QString *rawValue)
{
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // eq is -1 when there is no '=' and 0 when the line starts with one; neither is a key. A name
    // starting with ';' or '#' is a comment line.
    if (eq <= 0)
        return false;
    const QString name = line.left(eq).trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char(';')) || name.startsWith(QLatin1Char('#')))
        return false;
    *key = name;
    if (rawValue)
        *rawValue = line.mid(eq + 1);
    return true;
}

} // namespace

IniDocument IniDocument::parse(const QByteArray &bytes)
{
    IniDocument doc;
    qsizetype start = 0;
    while (start < bytes.size()) {
        // "a\r\nb\nc\r" gives "a" with "\r\n", "b" with "\n" and "c" with "\r". A final "\n" adds
        // no empty line, and empty input gives no lines.
        const qsizetype newline = bytes.indexOf('\n', start);
        Line line;
        if (newline < 0) {
            // A last line may end in a lone CR, as a file written with CR LF and cut short.
            const bool cr = bytes.endsWith('\r');
            line.text = bytes.mid(start, bytes.size() - start - (cr ? 1 : 0));
            line.end = cr ? QByteArrayLiteral("\r") : QByteArray();
            start = bytes.size();
        } else {
            // newline > start keeps the check inside the line: an empty line "\n" has no byte
            // before it to test.
            const bool crlf = newline > start && bytes[newline - 1] == '\r';
            line.text = bytes.mid(start, newline - start - (crlf ? 1 : 0));
            line.end = crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
            start = newline + 1;
        }
        doc.m_lines.append(line);
    }
    return doc;
}

QByteArray IniDocument::serialize() const
{
    QByteArray out;
    for (const Line &line : m_lines)
        out += line.text + line.end;
    return out;
}

QString IniDocument::decoded(int line) const
{
    const QByteArray &text = m_lines[line].text;
    // Invalid UTF-8 reads as replacement characters; the bytes themselves stay as they are.
    if (line == 0 && text.startsWith(ByteOrderMark))
        return QString::fromUtf8(text.mid(ByteOrderMark.size()));
    return QString::fromUtf8(text);
}

int IniDocument::sectionLine(const QString &section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        // The first matching header wins; a later section with the same name is never read or
        // written.
        if (isSectionHeader(decoded(i), &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniDocument::sectionEnd(int sectionLine) const
{
    int i = sectionLine + 1;
    // A section runs up to the next header or to the end of the document.
    while (i < m_lines.size() && !isSectionHeader(decoded(i)))
        ++i;
    return i;
}

int IniDocument::keyLine(int sectionLine, const QString &key) const
{
    const int end = sectionEnd(sectionLine);
    // The first matching key in the section wins.
    for (int i = sectionLine + 1; i < end; ++i) {
        QString name;
        if (keyOf(decoded(i), &name, nullptr) && name.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

std::optional<QString> IniDocument::value(const QString &section, const QString &key) const
{
    const int section_ = sectionLine(section);
    if (section_ < 0)
        return std::nullopt;
    const int line = keyLine(section_, key);
    if (line < 0)
        return std::nullopt;
    QString name, raw;
    // The raw value is everything after the first '=': "a=b=c" gives "b=c", and the blanks after
    // '=' are kept.
    keyOf(decoded(line), &name, &raw);
    return unescape(raw);
}

QByteArray IniDocument::lineEnd() const
{
    // New lines follow the file's own line ends.
    for (const Line &line : m_lines) {
        // The first line end that holds a newline decides, "\r\n" or "\n". A lone "\r" on a last
        // line is passed over, and a document without any newline gives "\n".
        if (line.end.endsWith('\n'))
            return line.end;
    }
    return QByteArrayLiteral("\n");
}

void IniDocument::insertLine(int at, const QByteArray &text)
{
    const QByteArray end = lineEnd();
    // A last line without a whole line end gets one before anything follows it.
    if (at > 0 && !m_lines[at - 1].end.endsWith('\n'))
        m_lines[at - 1].end = m_lines[at - 1].end.isEmpty() ? end : QByteArrayLiteral("\r\n");
    m_lines.insert(at, Line {text, end});
}

void IniDocument::setValue(const QString &section, const QString &key, const QString &text)
{
    // Only the value is escaped; the key is written as given, and its letter case replaces the old
    // one on a rewritten line.
    const QByteArray entry = (key + QLatin1Char('=') + escape(text)).toUtf8();
    int section_ = sectionLine(section);
    if (section_ < 0) {
        // A blank line separates a new section from earlier text. An empty document, or one that
        // already ends in a blank line, gets none.
        if (!m_lines.isEmpty() && !decoded(int(m_lines.size()) - 1).trimmed().isEmpty())
            insertLine(int(m_lines.size()), QByteArray());
        insertLine(int(m_lines.size()), (QLatin1Char('[') + section + QLatin1Char(']')).toUtf8());
        insertLine(int(m_lines.size()), entry);
        return;
    }
    const int line = keyLine(section_, key);
    if (line >= 0) {
        m_lines[line].text = entry; // its line end stays
        return;
    }
    // Append after the section's last non-blank line.
    int insertAt = sectionEnd(section_);
    // For a section made of a header, "a=1", two blank lines and then the next header, insertAt
    // moves back to just after "a=1". The blank lines then stay before the next header.
    while (insertAt > section_ + 1 && decoded(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    insertLine(insertAt, entry);
}

QString IniDocument::escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // The backslash is doubled first in the output, so a path such as C:\new comes back from
        // unescape() unchanged rather than with a line feed.
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else if (c == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else
            out += c;
    }
    return out;
}

QString IniDocument::unescape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A backslash at the very end has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text[++i];
        if (next == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (next == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else {
            // Not one of ours: keep it as written.
            out += QLatin1Char('\\');
            out += next;
        }
    }
    return out;
}

} // namespace platform
