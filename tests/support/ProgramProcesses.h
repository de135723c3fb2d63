#pragma once

// The running processes of a program file, found through /proc, for tests that start programs which
// start others (the launcher starts tvb) and must end them all.

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QTest>

#include <csignal>
#include <sys/types.h>

inline QList<qint64> processesOf(const QString &program)
{
    QList<qint64> found;
    const QString wanted = QFileInfo(program).canonicalFilePath();
    if (wanted.isEmpty()) // no such file (kernel threads have no program file either)
        return found;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == wanted)
            found << pid;
    }
    return found;
}

// Kills every process of the programs and waits until none is left; true when none is.
inline bool endProcessesOf(const QStringList &programs, int timeoutMs = 10000)
{
    for (const QString &program : programs) {
        for (const qint64 pid : processesOf(program))
            ::kill(pid_t(pid), SIGKILL);
    }
    return QTest::qWaitFor(
        [&] {
            for (const QString &program : programs) {
                if (!processesOf(program).isEmpty())
                    return false;
            }
            return true;
        },
        timeoutMs);
}
