#pragma once

// The desktop's default web browser as the programs look it up (XDG mimeapps.list and the named
// desktop entry's Exec line), written into this process's XDG folders, which the programs it
// starts share.

#include <QDir>
#include <QFile>
#include <QString>

// The default web browser becomes the program at that path (which need not exist), with a switch
// before the address as desktop entries have. False when the files cannot be written.
inline bool writeDefaultBrowser(const QString &programPath)
{
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
    if (!QDir().mkpath(config) || !QDir().mkpath(applications))
        return false;
    QFile list(config + QStringLiteral("/mimeapps.list"));
    QFile entry(applications + QStringLiteral("/tarvel-test-browser.desktop"));
    const QByteArray listText = "[Default Applications]\nx-scheme-handler/http=tarvel-test-browser.desktop\n";
    const QByteArray entryText = "[Desktop Entry]\nType=Application\nName=Test Browser\nExec=\"" + programPath.toUtf8()
                                 + "\" --new-window %u\n";
    return list.open(QIODevice::WriteOnly) && list.write(listText) == listText.size()
           && entry.open(QIODevice::WriteOnly) && entry.write(entryText) == entryText.size();
}

// No default web browser: the mimeapps.list of this process's XDG folders is gone.
inline void removeDefaultBrowser()
{
    QFile::remove(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"));
}
