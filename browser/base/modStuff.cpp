/*
 * Shows message boxes and appends each message to a text log, opening, writing and closing the log
 * file anew for every record, so nothing stays open between messages. MsgBox and LogMessage both
 * build a record with MessageLogRecord and pass it to appendToLog. appendToLog raises a
 * RuntimeError built from the file's error. MsgBox reports that failure in a second box sent
 * straight to the GUI, and LogMessage drops it. The log folder override is read again on every
 * write, so SetMessageLogFolder takes effect from the next record on.
 */
#include "browser/base/modStuff.h"

#include "common/basic/RuntimeError.h"
#include "common/basic/WritableFolder.h"
#include "common/gui/MessageBox.h"

#include <QFile>

namespace browser::modStuff {
namespace {

// A function-local static, so the override exists before any write; its empty default stands for
// the writable data folder.
QString &logFolderOverride()
{
    static QString folder;
    return folder;
}

const QByteArray CrLf("\r\n");

// The run-time error that a failed open or write of the log raises.
basic::RuntimeError fileError(const QFile &file)
{
    switch (file.error()) {
    case QFileDevice::PermissionsError:
        return {basic::ErrPermissionDenied, QStringLiteral("Permission denied")};
    case QFileDevice::WriteError:
    case QFileDevice::ResourceError:
        return {basic::ErrDeviceIo, QStringLiteral("Device I/O error")};
    default:
        return {basic::ErrPathFileAccess, QStringLiteral("Path/File access error")};
    }
}

void appendToLog(const QByteArray &record)
{
    QFile file(MessageLogPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw fileError(file);
    if (file.write(record) != record.size() || !file.flush())
        throw fileError(file);
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw fileError(file);
}

} // namespace

QString MessageLogPath()
{
    const QString &folder = logFolderOverride();
    return (folder.isEmpty() ? basic::WritableDataFolder() : folder) + QStringLiteral("/messages.log");
}

void SetMessageLogFolder(const QString &folder)
{
    logFolderOverride() = folder;
}

QByteArray MessageLogRecord(const QString &prompt, const QString &title, const QString &extra)
{
    // Example: prompt "Saved", title "Note" and no extra give "Saved Note" CR LF, followed by two
    // more CR LF pairs.
    QByteArray record = (prompt + QLatin1Char(' ') + title).toUtf8() + CrLf;
    if (!extra.isEmpty())
        record += extra.toUtf8() + CrLf;
    record += CrLf + CrLf;
    return record;
}

int MsgBox(const QString &prompt, int style, const QString &title, const QString &extra)
{
    int answer = 0;
    try {
        answer = gui::ShowMessageBox(prompt, style, title);
        appendToLog(MessageLogRecord(prompt, title, extra));
    } catch (const basic::RuntimeError &error) {
        // Shown directly: a log that cannot be written must not loop through itself.
        gui::ShowMessageBox(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in MsgBox()"));
    }
    return answer;
}

void LogMessage(const QString &prompt, const QString &title, const QString &extra)
{
    try {
        appendToLog(MessageLogRecord(prompt, title, extra));
    } catch (const basic::RuntimeError &) {
    }
}

void ReportError(const basic::RuntimeError &error, const QString &title)
{
    MsgBox(basic::ErrText(error), gui::MB_ICONSTOP, title);
}

} // namespace browser::modStuff
