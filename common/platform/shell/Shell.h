#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace platform {

// What ShellExecute was asked to do, after the decision: start a program, or hand an address or a
// folder to the desktop's handler.
struct ShellRequest
{
    enum Kind { StartProgram, OpenAddress, OpenFolder };
    Kind kind = StartProgram;
    QString target;        // program path, address or folder
    QStringList arguments; // StartProgram only
};

constexpr int SW_SHOWNORMAL = 1;

// Starts a program (an existing executable file, detached, with the parameters split as a shell
// would) or opens an address or folder with the desktop's handler. True when it was handed on.
bool ShellExecute(const QString &verb, const QString &file, const QString &parameters = {},
                  const QString &directory = {}, int showCommand = SW_SHOWNORMAL);

// Tests observe what would be opened: the handler takes the requests instead of the desktop.
using ShellHandler = std::function<bool(const ShellRequest &)>;
ShellHandler SetShellHandler(ShellHandler handler);

} // namespace platform
