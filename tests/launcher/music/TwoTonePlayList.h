#pragma once

// A play list of two tones in the current folder, 440 Hz then 880 Hz, and the launcher's settings
// that play it in order at start: what the music tests of the real launcher listen for.
#include "tests/common/media/MediaTestFiles.h"

#include "common/platform/store/Settings.h"

#include <QDir>
#include <QFile>
#include <QString>

// The play list's path, or empty when a file could not be written.
inline QString setUpTwoTonePlayList(double secondsEach)
{
    const QString low = QDir::current().filePath("low.wav");
    const QString high = QDir::current().filePath("high.wav");
    const QString list = QDir::current().filePath("two.txt");
    if (!mediatest::writeFile(low, mediatest::wavTone(secondsEach, 440))
        || !mediatest::writeFile(high, mediatest::wavTone(secondsEach, 880)))
        return {};
    QFile file(list);
    if (!file.open(QIODevice::WriteOnly) || file.write((low + "\r\n" + high + "\r\n").toUtf8()) < 0)
        return {};
    const QString app = QStringLiteral("Tarvel Explorer Standard");
    platform::WriteSetting(app, "Settings", "Music", "1");
    platform::WriteSetting(app, "Settings", "Random", "False");
    platform::WriteSetting(app, "Settings", "LastPlayList", list);
    return list;
}
