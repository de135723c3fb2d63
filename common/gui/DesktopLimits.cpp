/*
 * Tells whether the desktop lets the program place its windows or grab the screen, judging only by
 * a Qt platform plugin name that starts with "wayland". It also gives the texts and the warning
 * for when the desktop does not.
 */
#include "common/gui/DesktopLimits.h"

#include <QGuiApplication>

namespace gui::DesktopLimits {
namespace {

// "wayland", "wayland-egl", "wayland-brcm", ...
bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

bool CanPlaceWindows()
{
    return !onWayland();
}

bool CanGrabScreen()
{
    return !onWayland();
}

void NoteWindowPlacementLeftToDesktop()
{
    // The warning comes once per process; later calls return at once.
    static bool told = false;
    if (told || CanPlaceWindows())
        return;
    told = true;
    qWarning("The Wayland compositor places windows itself: they open where it puts them, not centred "
             "or at their remembered places.");
}

QString ScreenGrabRefusedText()
{
    if (onWayland())
        return QStringLiteral("The desktop (a Wayland compositor) does not let programs take a picture of the screen. "
                              "Use the desktop's own screenshot tool (often the Print Screen key).");
    return QStringLiteral("The desktop did not give a picture of the screen.");
}

} // namespace gui::DesktopLimits
