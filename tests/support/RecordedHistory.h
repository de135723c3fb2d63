#pragma once

// What the browser's history file holds, read as another program reads it: read-only, so that the
// test's own look neither makes the file nor changes its modes.

#include "common/history/VisitedHistory.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sqlite3.h>

// The recorded names, newest first.
inline QStringList recordedNames()
{
    QStringList names;
    sqlite3 *db = nullptr;
    const QString file = history::VisitedHistory::DefaultPath();
    const QByteArray path = QFile::encodeName(file);
    if (QFileInfo::exists(file) && sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name FROM entries ORDER BY id DESC", -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return names;
}
