#pragma once

// The running processes of a program file, found through /proc, for tests that start programs which
// start others (the launcher starts tvb) and must end them all, or that weigh what they take.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMultiHash>
#include <QStringList>
#include <QTest>

// The process's command line, the program first; empty when it is gone.
inline QStringList commandLineOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray &argument : file.readAll().split('\0'))
        arguments << QString::fromLocal8Bit(argument);
    if (!arguments.isEmpty() && arguments.last().isEmpty())
        arguments.removeLast();
    return arguments;
}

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

// The process and every process below it (children, their children ...), found through /proc.
inline QList<qint64> processTree(qint64 root)
{
    QMultiHash<qint64, qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses, so read after the last ')'.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children.insert(fields[1].toLongLong(), pid);
    }
    QList<qint64> tree {root};
    for (qsizetype i = 0; i < tree.size(); ++i)
        tree += children.values(tree[i]);
    return tree;
}

// What the processes take of the memory, in bytes: each one's resident pages, those it shares
// counted in proportion to the processes sharing them (Pss), so that the sum is real memory. A
// process that has ended counts nothing.
inline qint64 proportionalMemory(const QList<qint64> &pids)
{
    qint64 total = 0;
    for (const qint64 pid : pids) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                total += line.mid(4).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return total;
}
