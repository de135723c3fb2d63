/*
 * Answers the few registry calls that ask for the default browser's command line, found from
 * freedesktop mimeapps.list files and desktop entries. Only
 * HKEY_CLASSES_ROOT\htmlfile\shell\open\command opens, giving a fixed pseudo handle, and its
 * unnamed value is the quoted command. Callers go RegOpenKeyEx, then RegQueryValueEx, then
 * RegCloseKey. No state is kept: the open and the query each look the command up afresh.
 */
#include "common/platform/store/Registry.h"

#include "common/platform/store/IniDocument.h"
#include "common/platform/store/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <map>

namespace platform {
namespace {

// The pseudo handle that RegOpenKeyEx hands out; RegQueryValueEx and RegCloseKey accept no other.
constexpr HKEY HtmlFileCommandKey = 0x1001;

QStringList xdgDirs(const char *variable, const QString &fallback)
{
    QString value = qEnvironmentVariable(variable);
    if (value.isEmpty())
        value = fallback;
    // A set but empty variable counts as unset. Empty parts are skipped, so "a::b" gives "a" and
    // "b".
    return value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString xdgHome(const char *variable, const QString &fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(variable);
    return value.isEmpty() ? QDir::homePath() + fallbackUnderHome : value;
}

QStringList mimeAppsFiles()
{
    QStringList files;
    // Files come in lookup order: the user's config, system config folders, the user's data, then
    // each system data folder's mimeapps.list before its defaults.list. Earlier files win in
    // DefaultBrowserCommand().
    files << xdgHome("XDG_CONFIG_HOME", QStringLiteral("/.config")) + QStringLiteral("/mimeapps.list");
    for (const QString &dir : xdgDirs("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg")))
        files << dir + QStringLiteral("/mimeapps.list");
    const QString dataHome = xdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    files << dataHome + QStringLiteral("/applications/mimeapps.list");
    for (const QString &dir : xdgDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"))) {
        files << dir + QStringLiteral("/applications/mimeapps.list");
        files << dir + QStringLiteral("/applications/defaults.list");
    }
    return files;
}

QStringList applicationDirs()
{
    QStringList dirs {xdgHome("XDG_DATA_HOME", QStringLiteral("/.local/share")) + QStringLiteral("/applications")};
    for (const QString &dir : xdgDirs("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share")))
        dirs << dir + QStringLiteral("/applications");
    return dirs;
}

IniDocument readSmallFile(const QString &path)
{
    // Files over 1 MiB, missing files and unreadable files give an empty document, which holds no
    // value.
    const RegularFileContent content = ReadRegularFile(path, 1024 * 1024);
    return content.status == RegularFileContent::Read ? IniDocument::parse(content.bytes) : IniDocument();
}

QString desktopFileExec(const QString &desktopId)
{
    // An id with '/' could reach outside the application folders, so it finds nothing.
    if (desktopId.contains(QLatin1Char('/')))
        return {};
    for (const QString &dir : applicationDirs()) {
        const QString path = dir + QLatin1Char('/') + desktopId;
        // The first folder holding the file decides; if that file has no Exec key, later folders
        // are not tried.
        if (QFileInfo::exists(path))
            return readSmallFile(path)
                .value(QStringLiteral("Desktop Entry"), QStringLiteral("Exec"))
                .value_or(QString());
    }
    return {};
}

QString quoteIfNeeded(const QString &argument)
{
    // Only spaces trigger quoting: "--name=a b" becomes "\"--name=a b\"".
    return argument.contains(QLatin1Char(' ')) ? QLatin1Char('"') + argument + QLatin1Char('"') : argument;
}

// "prog --new-window %u" -> "\"/usr/bin/prog\" --new-window"; field codes dropped.
QString commandFromExec(const QString &exec)
{
    QStringList parts = QProcess::splitCommand(exec);
    if (parts.isEmpty())
        return {};
    QString program = parts.takeFirst();
    // A bare program name is looked up on PATH. When it is not found the result is empty, so the
    // caller tries the next id.
    if (!QFileInfo(program).isAbsolute()) {
        const QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty())
            return {};
        program = found;
    }
    QStringList switches;
    for (const QString &part : parts) {
        // Any two-character part starting with '%' is dropped, so field codes such as %u or %F go
        // away.
        if (part.size() == 2 && part.startsWith(QLatin1Char('%')))
            continue;
        QString cleaned = part;
        // Inside longer parts "%%" becomes "%": "--zoom=100%%" gives "--zoom=100%".
        cleaned.replace(QStringLiteral("%%"), QStringLiteral("%"));
        switches << quoteIfNeeded(cleaned);
    }
    QString command = QLatin1Char('"') + program + QLatin1Char('"');
    if (!switches.isEmpty())
        command += QLatin1Char(' ') + switches.join(QLatin1Char(' '));
    return command;
}

// "/HTMLFile/Shell/open/command" becomes "htmlfile\shell\open\command", so the path matches with
// either slash and in any letter case.
QString normalisedKey(QString subKey)
{
    subKey.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (subKey.startsWith(QLatin1Char('\\')))
        subKey.remove(0, 1);
    return subKey.toLower();
}

} // namespace

QString DefaultBrowserCommand()
{
    // The first command found wins: the http handler before text/html, then files in lookup order,
    // then "Default Applications" before "Added Associations", then ids in list order.
    for (const char *type : {"x-scheme-handler/http", "text/html"}) {
        for (const QString &file : mimeAppsFiles()) {
            const IniDocument doc = readSmallFile(file);
            for (const char *section : {"Default Applications", "Added Associations"}) {
                const auto ids = doc.value(QLatin1String(section), QLatin1String(type));
                if (!ids)
                    continue;
                for (const QString &id : ids->split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                    const QString command = commandFromExec(desktopFileExec(id.trimmed()));
                    if (!command.isEmpty())
                        return command;
                }
            }
        }
    }
    // Debian's alternatives name the system's browser when no desktop has chosen one.
    const QString fallback = QStandardPaths::findExecutable(QStringLiteral("x-www-browser"));
    return fallback.isEmpty() ? QString() : QLatin1Char('"') + fallback + QLatin1Char('"');
}

long RegOpenKeyEx(HKEY root, const QString &subKey, std::uint32_t, std::uint32_t, HKEY *result)
{
    if (result)
        *result = 0;
    if (root != HKEY_CLASSES_ROOT || normalisedKey(subKey) != QLatin1String("htmlfile\\shell\\open\\command"))
        return ERROR_FILE_NOT_FOUND;
    // The key does not open when no browser is found, so a handler never comes back with an empty
    // value.
    if (DefaultBrowserCommand().isEmpty())
        return ERROR_FILE_NOT_FOUND;
    if (result)
        *result = HtmlFileCommandKey;
    return ERROR_SUCCESS;
}

long RegQueryValueEx(HKEY key, const QString &valueName, int *type, QVariant *data, std::uint32_t *size)
{
    if (key != HtmlFileCommandKey)
        return ERROR_INVALID_HANDLE;
    // Only the unnamed default value exists.
    if (!valueName.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    const QString command = DefaultBrowserCommand();
    if (command.isEmpty())
        return ERROR_FILE_NOT_FOUND;
    // UTF-8 bytes plus one terminator, as a registry string reports it: "\"/usr/bin/prog\"" has 15
    // bytes, so 16.
    const auto bytes = std::uint32_t(command.toUtf8().size() + 1);
    if (type)
        *type = REG_SZ;
    if (data) {
        // With a size smaller than needed, the needed size is reported and data stays untouched.
        // Without a size pointer, the value is written unchecked.
        if (size && *size < bytes) {
            *size = bytes;
            return ERROR_MORE_DATA;
        }
        *data = command;
    }
    if (size)
        *size = bytes;
    return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key)
{
    // Only the pseudo handle can be closed; anything else is an invalid handle.
    return key == HtmlFileCommandKey ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

} // namespace platform
