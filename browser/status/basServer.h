#pragma once

#include <QString>

// The browser's answers to the launcher's status window "Launcher Status Bar". A missing launcher
// is told through the message routine (box and log); nothing is sent then, and the caller goes on.
namespace browser::basServer {

// The registered message "MSG_TESTMESSAGE" with the code (lParam 0).
void SendResponse(int code);
// A copy-data message with the code and the text (data kind 100, UTF-16 without NUL).
void SendStringResponse(const QString &text, int code);

} // namespace browser::basServer
