#pragma once

#include "common/platform/windows/WindowTypes.h"

#include <QObject>
#include <QString>
#include <functional>

namespace platform {

class StatusWindow;

// A window procedure: what a window does with a message.
using WindowProc = std::function<LRESULT(StatusWindow &window, UINT message, WPARAM wParam, LPARAM lParam)>;

// A hidden window with a fixed title and a replaceable window procedure: the status windows through
// which the programs find and command each other, and which own the tray icon's mouse messages.
// The procedure given at construction is the window's own; SetWindowProc replaces it and returns the
// one it replaced, so that a hook can pass other messages on with CallWindowProc.
//
// While it exists the window owns its endpoint, <RuntimeFolder()>/windows/<title>: other programs
// find it with FindWindow and send it messages, which are dispatched to its procedure on the window
// thread. When the endpoint cannot be made (the folder is refused, a live program holds the title)
// the window still works in this process; isPublished() tells and publishError() says why.
class StatusWindow : public QObject
{
    Q_OBJECT

public:
    StatusWindow(const QString &title, WindowProc ownProcedure, QObject *parent = nullptr);
    ~StatusWindow() override;

    const QString &title() const { return m_title; }

    // Puts a new window procedure in place; returns the previous one.
    WindowProc SetWindowProc(WindowProc procedure);
    const WindowProc &windowProc() const { return m_procedure; }

    // Delivers a message to the current window procedure, in this process, on this thread.
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    bool isPublished() const;
    const QString &publishError() const { return m_publishError; }
    // Where the window's endpoint is (or would be): <RuntimeFolder()>/windows/<title>.
    QString endpointPath() const;

    // The window of this process with that exact title, the oldest first; nullptr when none.
    static StatusWindow *FindLocal(const QString &title);

private:
    QString m_title;
    WindowProc m_procedure;
    QString m_publishError;
};

// Hands a message to a given (previous) window procedure.
LRESULT CallWindowProc(const WindowProc &procedure, StatusWindow &window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform
