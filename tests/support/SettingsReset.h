#pragma once

// Every program's stored settings removed, as on a machine where none has run yet.

#include <QDir>
#include <QStandardPaths>

inline void RemoveAllSettings()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tarvel"))
        .removeRecursively();
}
