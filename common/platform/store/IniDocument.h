#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform {

// A small INI text that keeps every line it does not change, garbage included, so that rewriting
// a file loses nothing. Sections and keys match without regard to letter case. Values keep their
// blanks; a backslash, CR and LF inside a value are written as \\, \r and \n.
class IniDocument
{
public:
    static IniDocument parse(const QByteArray &bytes);
    QByteArray serialize() const;

    std::optional<QString> value(const QString &section, const QString &key) const;
    void setValue(const QString &section, const QString &key, const QString &text);

    static QString escape(const QString &text);
    static QString unescape(const QString &text);

private:
    // -1 when the section is missing.
    int sectionLine(const QString &section) const;
    // The line of the key inside the section that starts after sectionLine, or -1.
    int keyLine(int sectionLine, const QString &key) const;
    int sectionEnd(int sectionLine) const;

    QStringList m_lines;
};

} // namespace platform
