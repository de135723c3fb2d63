#pragma once

#include <QByteArray>
#include <QString>

namespace basic {
class RuntimeError;
}

// The browser's message routine: every box of the program goes through MsgBox, which shows it and
// then appends it to "messages.log" beside the program.
namespace browser::modStuff {

// Shows the box (Win32 style numbers) and logs it; returns the answer (OK 1, Yes 6, No 7), or 0 when
// no box could be shown. The extra text goes to the log only. When the log cannot be written, an
// "Error in MsgBox()" box follows, and the first answer is still returned.
int MsgBox(const QString &prompt, int style, const QString &title, const QString &extra = {});

// Appends the record to the log without a box, for what the program refuses quietly; a log that
// cannot be written is passed over.
void LogMessage(const QString &prompt, const QString &title, const QString &extra = {});

// The log file: the log folder followed by "/messages.log".
QString MessageLogPath();

// The folder that holds the log: the program folder unless a test gave another one (empty
// restores the program folder).
void SetMessageLogFolder(const QString &folder);

// One record of the log: the prompt, a blank and the title; the extra text on its own line when
// there is one; then a line that is CR LF itself.
QByteArray MessageLogRecord(const QString &prompt, const QString &title, const QString &extra);

// The report of a procedure's run-time error: "Err - " + number + description, stop icon.
void ReportError(const basic::RuntimeError &error, const QString &title);

} // namespace browser::modStuff
