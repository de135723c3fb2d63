#include "common/platform/shell/Shell.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

namespace platform {
namespace {

ShellHandler &currentHandler()
{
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
    static const char *const kinds[] = {"program", "address", "folder"};
    const QJsonObject line{{"kind", QLatin1String(kinds[request.kind])}, {"target", request.target},
                           {"arguments", QJsonArray::fromStringList(request.arguments)}};
    file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    return true;
}

bool perform(const ShellRequest &request)
{
    const QString logPath = qEnvironmentVariable("TARVEL_TEST_SHELL_LOG");
    if (!logPath.isEmpty() && request.kind != ShellRequest::StartProgram)
        return logRequest(logPath, request);
    switch (request.kind) {
    case ShellRequest::StartProgram:
        return QProcess::startDetached(request.target, request.arguments);
    case ShellRequest::OpenFolder:
        return QDesktopServices::openUrl(QUrl::fromLocalFile(request.target));
    case ShellRequest::OpenAddress:
        return QDesktopServices::openUrl(QUrl::fromUserInput(request.target));
    }
    return false;
}

} // namespace

bool ShellExecute(const QString &, const QString &file, const QString &parameters, const QString &, int)
{
    ShellRequest request;
    const QFileInfo info(file);
    if (info.isFile() && info.isExecutable()) {
        request.kind = ShellRequest::StartProgram;
        request.target = info.absoluteFilePath();
        request.arguments = QProcess::splitCommand(parameters);
    } else if (info.isDir()) {
        request.kind = ShellRequest::OpenFolder;
        request.target = info.absoluteFilePath();
    } else {
        request.kind = ShellRequest::OpenAddress;
        request.target = file;
    }
    const ShellHandler &handler = currentHandler();
    return handler ? handler(request) : perform(request);
}

ShellHandler SetShellHandler(ShellHandler handler)
{
    return std::exchange(currentHandler(), std::move(handler));
}

} // namespace platform
