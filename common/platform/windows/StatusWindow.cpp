/*
 * Keeps a list of this process's status windows and ties each one to an endpoint through
 * WindowServer. The constructor lists the window and then tries to publish it; a failure is stored
 * as publishError instead of being thrown, so the window still takes messages locally. The
 * destructor withdraws the window and removes it from the list. Dispatch hands messages to the
 * current procedure, and CallWindowProc lets a hook pass them on to the procedure it replaced.
 */
#include "common/platform/windows/StatusWindow.h"

#include "common/basic/RuntimeError.h"
#include "common/platform/windows/RuntimeFolder.h"
#include "common/platform/windows/WindowServer.h"

#include <QList>
#include <QtDebug>

namespace platform {
namespace {

QList<StatusWindow *> &liveWindows()
{
    static QList<StatusWindow *> windows;
    return windows;
}

} // namespace

StatusWindow::StatusWindow(const QString &title, WindowProc ownProcedure, QObject *parent)
    : QObject(parent), m_title(title), m_procedure(std::move(ownProcedure))
{
    // Listed before publishing, so FindLocal finds the window even when publishing fails; the
    // order of appending puts the oldest match first.
    liveWindows().append(this);
    try {
        WindowServer::instance().Publish(this, std::make_unique<WindowEndpoint>(m_title));
    } catch (const basic::RuntimeError &error) {
        m_publishError = error.description();
        qWarning("Status window \"%s\" cannot be reached by other programs: %s", qPrintable(m_title),
                 qPrintable(m_publishError));
    }
}

StatusWindow::~StatusWindow()
{
    WindowServer::instance().Withdraw(this);
    liveWindows().removeOne(this);
}

WindowProc StatusWindow::SetWindowProc(WindowProc procedure)
{
    return std::exchange(m_procedure, std::move(procedure));
}

LRESULT StatusWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Copied first: a procedure may replace itself while it runs (an unhook inside a handler).
    const WindowProc procedure = m_procedure;
    // With no procedure in place, a message gets 0.
    return procedure ? procedure(*this, message, wParam, lParam) : 0;
}

bool StatusWindow::isPublished() const
{
    return WindowServer::instance().IsPublished(this);
}

QString StatusWindow::endpointPath() const
{
    // The same path is given whether or not the folder exists; nothing is created or checked here.
    return RuntimeFolderPath() + QStringLiteral("/windows/") + m_title;
}

StatusWindow *StatusWindow::FindLocal(const QString &title)
{
    for (StatusWindow *window : liveWindows()) {
        // The title must match exactly, letter case included.
        if (window->m_title == title)
            return window;
    }
    return nullptr;
}

LRESULT CallWindowProc(const WindowProc &procedure, StatusWindow &window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

} // namespace platform
