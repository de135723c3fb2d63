/*
 * Keeps one notification-icon record in a function-local static and adds, changes, messages by and
 * deletes the icon through platform::Shell_NotifyIcon. SetHost must come first: it supplies the
 * owner window, the icon, the tip, the custom icon path and how boxes are shown. AddIconToTray
 * fills the whole record, and the later calls change only some of its fields, reusing the owner
 * and id left there. A RuntimeError is shown in a box titled after the failing call, and a refusal
 * in one titled with the host's refusedTitle.
 */
#include "common/gui/BasTray.h"

#include "common/basic/RuntimeError.h"
#include "common/gui/MessageBox.h"
#include "common/platform/shell/Icons.h"

namespace BasTray {
namespace {

TrayHost &host()
{
    // Empty until SetHost; every helper reads it again on each call.
    static TrayHost value;
    return value;
}

platform::NOTIFYICONDATA &record()
{
    // Kept between calls and edited in place, so update, message and delete send the owner and id
    // set by the add.
    static platform::NOTIFYICONDATA data;
    return data;
}

constexpr std::uint32_t RecordSize = 88;

int show(const QString &prompt, int style, const QString &title)
{
    const TrayHost &h = host();
    // Without a host callback, the shared gui::ShowMessageBox shows the box.
    return h.showMessage ? h.showMessage(prompt, style, title) : gui::ShowMessageBox(prompt, style, title);
}

void reportRefused()
{
    show(QStringLiteral("Unable to add icon to system tray!"), gui::MB_OK, host().refusedTitle);
}

void reportError(const basic::RuntimeError &error, const char *procedure)
{
    // Example title: "Error in UpdateIcon()".
    show(basic::ErrText(error), gui::MB_ICONSTOP, QStringLiteral("Error in %1()").arg(QLatin1String(procedure)));
}

// The custom icon's first picture when one is set, else the status window's own icon. A custom file
// that gives no icon leaves the record without a picture, as the extraction call would.
QIcon chooseIcon()
{
    const QString path = host().iconPath ? host().iconPath() : QString();
    if (!path.isEmpty())
        return platform::ExtractIcon(path, 0);
    return host().ownIcon;
}

QString caption()
{
    // Without a caption callback, the tip is empty.
    return host().captionText ? host().captionText() : QString();
}

} // namespace

void SetHost(TrayHost value)
{
    host() = std::move(value);
}

const platform::NOTIFYICONDATA &TrayData()
{
    return record();
}

bool AddIconToTray()
{
    try {
        platform::NOTIFYICONDATA &data = record();
        data.hIcon = chooseIcon();
        data.cbSize = RecordSize;
        data.hWnd = host().owner;
        // A fixed id, sent again with each later operation on the same record.
        data.uID = 1;
        data.uFlags = platform::NIF_MESSAGE | platform::NIF_ICON | platform::NIF_TIP;
        data.uCallbackMessage = CallbackMessage;
        platform::SetNotifyIconTip(data, caption());
        if (platform::Shell_NotifyIcon(platform::NIM_ADD, data))
            return true;
        reportRefused();
    } catch (const basic::RuntimeError &error) {
        reportError(error, "AddIconToTray");
    }
    return false;
}

void UpdateIcon()
{
    try {
        platform::NOTIFYICONDATA &data = record();
        data.hIcon = chooseIcon();
        // Only the icon and tip are resent; the callback message stays in the record but its flag
        // is not set.
        data.uFlags = platform::NIF_ICON | platform::NIF_TIP;
        platform::SetNotifyIconTip(data, caption());
        if (!platform::Shell_NotifyIcon(platform::NIM_MODIFY, data))
            reportRefused();
    } catch (const basic::RuntimeError &error) {
        reportError(error, "UpdateIcon");
    }
}

bool ShowTrayMessage(const QString &title, const QString &text)
{
    platform::NOTIFYICONDATA &data = record();
    // Only the info flag is set, so the icon and tip are left as they are.
    data.uFlags = platform::NIF_INFO;
    data.szInfoTitle = title;
    data.szInfo = text;
    return platform::Shell_NotifyIcon(platform::NIM_MODIFY, data);
}

void DeleteIconFromTray()
{
    try {
        // The call's result is not looked at; only a thrown RuntimeError is reported.
        platform::Shell_NotifyIcon(platform::NIM_DELETE, record());
    } catch (const basic::RuntimeError &error) {
        reportError(error, "DeleteIconFromTray");
    }
}

} // namespace BasTray
