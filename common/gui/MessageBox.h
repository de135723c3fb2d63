#pragma once

#include <QString>

#include <functional>

namespace gui {

// Win32 message box styles: buttons in the low nibble, the icon in the next.
enum MessageBoxStyle : int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_ABORTRETRYIGNORE = 2,
    MB_YESNOCANCEL = 3,
    MB_YESNO = 4,
    MB_RETRYCANCEL = 5,
    MB_ICONSTOP = 16,
    MB_ICONQUESTION = 32,
    MB_ICONEXCLAMATION = 48,
    MB_ICONINFORMATION = 64,
    MB_DEFBUTTON2 = 256,
    MB_DEFBUTTON3 = 512,
};

// Win32 message box answers.
enum MessageBoxAnswer : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

struct MessageBoxRequest
{
    QString prompt;
    int style = MB_OK;
    QString title;
};

// Shows a box and returns the answer. The presenter decides how; tests replace it.
using MessageBoxPresenter = std::function<int(const MessageBoxRequest &)>;

// An empty title means the program's own title (ProgramTitle).
int ShowMessageBox(const QString &prompt, int style = MB_OK, const QString &title = {});

// The title of boxes that name none: the program's product name. Kept apart from Qt's display name,
// which Qt would append to every window title.
void SetProgramTitle(const QString &title);
QString ProgramTitle();

// Replaces the presenter; an empty function restores the default. Returns the previous one.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// The answer a box gives when it is dismissed without a choice: Cancel if it has one, else the
// first button (OK, Abort, Yes, Retry).
int DefaultAnswer(int style);

} // namespace gui
