#pragma once

// Both programs and their style sheets copied into a folder of the test's own, as installed side by
// side: the launcher starts tvb from its own folder, and the browser writes its message log there.

#include <QDir>
#include <QFile>
#include <QString>

inline bool copyProgramsInto(const QString &folder)
{
    if (!QDir().mkpath(folder + QStringLiteral("/Styles")))
        return false;
    for (const QString &program : {QStringLiteral("qellauncher"), QStringLiteral("tvb")}) {
        if (!QFile::copy(QStringLiteral(TARVEL_BIN_DIR "/") + program, folder + QLatin1Char('/') + program))
            return false;
    }
    const QDir styles(QStringLiteral(TARVEL_BIN_DIR "/Styles"));
    for (const QString &file : styles.entryList(QDir::Files)) {
        if (!QFile::copy(styles.filePath(file), folder + QStringLiteral("/Styles/") + file))
            return false;
    }
    return true;
}
