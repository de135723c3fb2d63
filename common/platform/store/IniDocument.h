#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace platform {

// A small INI text that keeps every line it does not change byte for byte, garbage, bytes that are
// not UTF-8 and its line ends included, so that rewriting a file loses nothing: only the line of the
// key that is set changes (or one line is added). Sections and keys match without regard to letter
// case. Values keep their blanks; a backslash, CR and LF inside a value are written as \\, \r and \n.
class IniDocument
{
public:
    // serialize() gives back exactly these bytes until a value is set.
    static IniDocument parse(const QByteArray &bytes);
    QByteArray serialize() const;

    std::optional<QString> value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &text);

    static QString escape(const QString &text);
    static QString unescape(const QString &text);

private:
    struct Line
    {
        QByteArray text; // without its line end
        QByteArray end; // "\n", "\r\n"; a last line: also "\r" or nothing
    };

    // The line's text as the matching sees it (decoded, a byte order mark at the start left out).
    QString decoded(int line) const;
    // -1 when the section is missing.
    int sectionLine(const QString &section) const;
    // The line of the key inside the section that starts after sectionLine, or -1.
    int keyLine(int sectionLine, const QString &key) const;
    int sectionEnd(int sectionLine) const;
    // Puts a new line before `at`, with the document's own kind of line end.
    void insertLine(int at, const QByteArray &text);
    QByteArray lineEnd() const;

    QList<Line> m_lines;
};

} // namespace platform
