#pragma once

#include <QIcon>
#include <QString>

class QWidget;

namespace gui {

// The window-icon routines both programs carry. A window's icon serves as its big and its small
// icon at once (a QIcon holds every size).

// Gives the window an icon. With a null icon, the icon at iconIndex of iconFile is extracted first
// (ExtractIcon); when that too is null, the window's own icon is removed and it shows its owner's
// icon, or without an owner the program's (QGuiApplication::windowIcon), again. Returns the icon
// given or extracted (null in that last case).
QIcon ApplyWindowIcon(QWidget *window, QIcon icon, const QString &iconFile, int iconIndex);

// Extracts the icon from the file and applies it to the window, then to the top-most window of its
// owner chain (each top-level window's parentWidget(), until one has none). Windows in between
// keep their icons.
void SetWindowIcon(QWidget *window, const QString &iconFile, int iconIndex);

// Reads the "Icon" setting (section "Settings") of the application and returns the new IconPath:
// the setting's path when it names an existing file, else empty. With an existing file and a
// window, that window and its top-most owner take the file's first icon (SetWindowIcon); otherwise
// no icon changes. Callers assign the result to their program-wide IconPath.
QString LoadIconSetting(QWidget *window, const QString &application);

} // namespace gui
