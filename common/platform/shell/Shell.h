#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// What the shell was asked to do, after the decision: start a program, or hand an address or a
// folder to the desktop's handler.
struct ShellRequest
{
    enum Kind { StartProgram, OpenAddress, OpenFolder };
    Kind kind = StartProgram;
    QString target; // program path, address or folder
    QStringList arguments; // StartProgram only
    QStringList environment; // StartProgram only: "NAME=value" entries added to the starter's own
};

constexpr int SW_SHOWNORMAL = 1;

// A program the shell started, detached: it runs on when this object goes. A caller that waits for
// something of it can ask whether it has ended meanwhile.
class StartedProgram
{
public:
    StartedProgram() = default;
    ~StartedProgram();
    StartedProgram(StartedProgram &&other) noexcept;
    StartedProgram &operator=(StartedProgram &&other) noexcept;
    StartedProgram(const StartedProgram &) = delete;
    StartedProgram &operator=(const StartedProgram &) = delete;

    // Whether the program was started at all.
    bool started() const { return m_started; }
    // Its process number; 0 when the start went to a test's handler.
    qint64 pid() const { return m_pid; }
    explicit operator bool() const { return m_started; }
    // False once the started program has ended. A start handed to a test's handler cannot be
    // watched: it counts as running.
    bool isRunning() const;

private:
    friend StartedProgram StartProgram(const QString &program, const QStringList &arguments,
                                       const QStringList &environment);
    void watch(qint64 pid);

    bool m_started = false;
    bool m_ended = false;
    qint64 m_pid = 0;
    int m_pidFd = -1;
};

// Starts an executable file, detached, with exactly these arguments: none is split or looked
// into, so an address is always one argument. Not started when the file is no executable file.
// The program gets this process's environment with the "NAME=value" entries added.
StartedProgram StartProgram(const QString &program, const QStringList &arguments, const QStringList &environment = {});

// Hands an address to the desktop's handler for addresses. Never starts it as a program, even when
// it names one. True when it was handed on.
bool OpenAddress(const QString &address);

// Opens a folder in the desktop's file manager ("explorer.exe <folder>"). Anything that is not a
// folder is refused (false) and nothing is opened or started.
bool OpenFolder(const QString &folder);

// The general shell call: starts a program (an existing executable file, detached, with the
// parameters split as a shell would split a command line) or opens an address or folder with the
// desktop's handler. True when it was handed on. Parameters are a command line: outside text such
// as an address belongs in StartProgram's arguments instead.
bool ShellExecute(const QString &verb, const QString &file, const QString &parameters = {},
                  const QString &directory = {}, int showCommand = SW_SHOWNORMAL);

// Tests observe what would be opened: the handler takes the requests instead of the desktop.
using ShellHandler = std::function<bool(const ShellRequest &)>;
ShellHandler SetShellHandler(ShellHandler handler);

} // namespace platform
