#include "common/gui/WindowIcon.h"

#include "common/platform/shell/Icons.h"
#include "common/platform/store/Settings.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

namespace gui {
namespace {

// The last window of the owner chain: the owner of a top-level window is its parent widget.
QWidget *topMostOwner(QWidget *window)
{
    QWidget *top = window->window();
    while (QWidget *owner = top->parentWidget())
        top = owner->window();
    return top;
}

// What a window without an icon of its own shows: its owner's, else the program's. (A null icon
// set on a window would stay that window's icon, and the window would show none.)
QIcon inheritedIcon(const QWidget *window)
{
    if (const QWidget *owner = window->parentWidget())
        return owner->windowIcon();
    return QGuiApplication::windowIcon();
}

} // namespace

QIcon ApplyWindowIcon(QWidget *window, QIcon icon, const QString &iconFile, int iconIndex)
{
    if (icon.isNull())
        icon = platform::ExtractIcon(iconFile, iconIndex);
    if (window)
        window->setWindowIcon(icon.isNull() ? inheritedIcon(window) : icon);
    return icon;
}

void SetWindowIcon(QWidget *window, const QString &iconFile, int iconIndex)
{
    if (!window)
        return;
    const QIcon icon = ApplyWindowIcon(window, QIcon(), iconFile, iconIndex);
    QWidget *top = topMostOwner(window);
    if (top != window)
        top->setWindowIcon(icon);
}

QString LoadIconSetting(QWidget *window, const QString &application)
{
    const QString path = platform::ReadSetting(application, QStringLiteral("Settings"), QStringLiteral("Icon"));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return {};
    if (window)
        SetWindowIcon(window, path, 0);
    return path;
}

} // namespace gui
