/*
 * Carries out shell requests on a Linux desktop. Executable files are started detached through
 * QProcess and tracked by StartedProgram through a process descriptor, with the bare number as a
 * fallback. Addresses and folders go to QDesktopServices. A process-wide handler set by
 * SetShellHandler takes every request that passes the file checks, and the test log variable
 * redirects addresses and folders. Paths are checked and made absolute before any handler sees
 * them.
 */
#include "common/platform/shell/Shell.h"

#include "common/platform/shell/ProcessDescriptor.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <unistd.h>

namespace platform {
namespace {

ShellHandler &currentHandler()
{
    // A function-local static, built on first use. It starts empty, so requests go to the desktop
    // until a handler is set.
    static ShellHandler handler;
    return handler;
}

// Process tests: with TARVEL_TEST_SHELL_LOG naming a file, addresses and folders are written there
// (one JSON line each) instead of being opened on the tester's desktop. Programs still start.
bool logRequest(const QString &path, const ShellRequest &request)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Indexed by ShellRequest::Kind, so the order must stay StartProgram, OpenAddress, OpenFolder.
    static const char *const kinds[] = {"program", "address", "folder"};
    const QJsonObject line {{"kind", QLatin1String(kinds[request.kind])},
                            {"target", request.target},
                            {"arguments", QJsonArray::fromStringList(request.arguments)}};
    file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    return true;
}

// Addresses and folders go to the desktop (or the test log); programs are started by the caller.
bool open(const ShellRequest &request)
{
    const QString logPath = qEnvironmentVariable("TARVEL_TEST_SHELL_LOG");
    if (!logPath.isEmpty())
        return logRequest(logPath, request);
    // fromLocalFile keeps characters such as '#' or '?' in a folder path as part of the path.
    // fromUserInput also accepts text without a scheme, such as a bare host name.
    if (request.kind == ShellRequest::OpenFolder)
        return QDesktopServices::openUrl(QUrl::fromLocalFile(request.target));
    return QDesktopServices::openUrl(QUrl::fromUserInput(request.target));
}

bool isExecutableFile(const QFileInfo &info)
{
    return info.isFile() && info.isExecutable();
}

} // namespace

StartedProgram::~StartedProgram()
{
    if (m_pidFd >= 0)
        ::close(m_pidFd);
}

// The moved-from object keeps descriptor -1, so only one destructor closes the descriptor.
StartedProgram::StartedProgram(StartedProgram &&other) noexcept
    : m_started(std::exchange(other.m_started, false)), m_ended(std::exchange(other.m_ended, false)),
      m_pid(std::exchange(other.m_pid, 0)), m_pidFd(std::exchange(other.m_pidFd, -1))
{
}

StartedProgram &StartedProgram::operator=(StartedProgram &&other) noexcept
{
    if (this != &other) {
        // The descriptor held so far is closed first; overwriting it would leave it open.
        if (m_pidFd >= 0)
            ::close(m_pidFd);
        m_started = std::exchange(other.m_started, false);
        m_ended = std::exchange(other.m_ended, false);
        m_pid = std::exchange(other.m_pid, 0);
        m_pidFd = std::exchange(other.m_pidFd, -1);
    }
    return *this;
}

void StartedProgram::watch(qint64 pid)
{
    m_pid = pid;
    // A process descriptor cannot mistake a later process with the same number for this one.
    m_pidFd = OpenProcessDescriptor(pid);
    // ESRCH means the program ended before its descriptor could be opened. Other errors leave
    // m_ended false, and isRunning() falls back to the number.
    if (m_pidFd < 0 && errno == ESRCH)
        m_ended = true;
}

bool StartedProgram::isRunning() const
{
    if (!m_started || m_ended)
        return false;
    if (m_pidFd >= 0) {
        // A timeout of 0 makes poll() return at once: 0 means not yet readable, so still running.
        // A readable descriptor (1) or an error (-1) both read as ended.
        pollfd ready {m_pidFd, POLLIN, 0};
        return ::poll(&ready, 1, 0) == 0;
    }
    // No process descriptor (an old kernel): the number alone; a started test handler has none.
    return m_pid <= 0 || ::kill(pid_t(m_pid), 0) == 0 || errno == EPERM;
}

StartedProgram StartProgram(const QString &program, const QStringList &arguments, const QStringList &environment)
{
    StartedProgram result;
    const QFileInfo info(program);
    // A path that is missing, a folder or not executable starts nothing and never reaches the
    // handler.
    if (!isExecutableFile(info))
        return result;
    ShellRequest request {ShellRequest::StartProgram, info.absoluteFilePath(), arguments, environment};
    if (const ShellHandler &handler = currentHandler()) {
        result.m_started = handler(request);
        return result;
    }
    QProcess process;
    process.setProgram(request.target);
    process.setArguments(request.arguments);
    // Each "NAME=value" entry is split at its first '=': "A=x=y" sets A to "x=y". Entries without
    // a name ("=x") or without '=' are skipped, and later entries override earlier ones and the
    // inherited value.
    if (!environment.isEmpty()) {
        QProcessEnvironment added = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : environment) {
            const qsizetype equals = entry.indexOf(QLatin1Char('='));
            if (equals > 0)
                added.insert(entry.left(equals), entry.mid(equals + 1));
        }
        process.setProcessEnvironment(added);
    }
    qint64 pid = 0;
    // startDetached() reports the pid through the pointer. A pid of 0 is not watched, and
    // isRunning() then reports true.
    result.m_started = process.startDetached(&pid);
    if (result.m_started && pid > 0)
        result.watch(pid);
    return result;
}

bool OpenAddress(const QString &address)
{
    const ShellRequest request {ShellRequest::OpenAddress, address, {}, {}};
    const ShellHandler &handler = currentHandler();
    return handler ? handler(request) : open(request);
}

bool OpenFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    const ShellRequest request {ShellRequest::OpenFolder, info.absoluteFilePath(), {}, {}};
    const ShellHandler &handler = currentHandler();
    return handler ? handler(request) : open(request);
}

// The verb, directory and show command are not used. An executable file is started first, then a
// folder is opened. Anything else, an existing plain file included, goes to OpenAddress().
bool ShellExecute(const QString &, const QString &file, const QString &parameters, const QString &, int)
{
    const QFileInfo info(file);
    if (isExecutableFile(info))
        return StartProgram(file, QProcess::splitCommand(parameters)).started();
    if (info.isDir())
        return OpenFolder(file);
    return OpenAddress(file);
}

ShellHandler SetShellHandler(ShellHandler handler)
{
    // Gives back the handler it replaces, so a test can put it back when it ends.
    return std::exchange(currentHandler(), std::move(handler));
}

} // namespace platform
