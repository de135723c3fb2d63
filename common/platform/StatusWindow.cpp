#include "StatusWindow.h"

namespace platform {

StatusWindow::StatusWindow(const QString &title, WindowProc ownProcedure, QObject *parent)
    : QObject(parent), m_title(title), m_procedure(std::move(ownProcedure))
{
}

StatusWindow::~StatusWindow() = default;

WindowProc StatusWindow::SetWindowProc(WindowProc procedure)
{
    return std::exchange(m_procedure, std::move(procedure));
}

LRESULT StatusWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Copied first: a procedure may replace itself while it runs (an unhook inside a handler).
    const WindowProc procedure = m_procedure;
    return procedure ? procedure(*this, message, wParam, lParam) : 0;
}

LRESULT CallWindowProc(const WindowProc &procedure, StatusWindow &window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

} // namespace platform
