#pragma once

// The message boxes a program under test showed: with TARVEL_TEST_BOXES naming a file, each box is
// written there as one JSON line (prompt, style, title, answer).
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>

inline QList<QJsonObject> readBoxes(const QString &path)
{
    QList<QJsonObject> boxes;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                boxes << QJsonDocument::fromJson(line).object();
        }
    }
    return boxes;
}
