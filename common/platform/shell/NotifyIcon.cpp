/*
 * Keeps shell-style notification icons as QSystemTrayIcon objects in one process-wide map keyed by
 * owner window and id. Shell_NotifyIcon is the only way entries are added, changed or removed. An
 * add can forward the icon's activations to the owner's Dispatch as its callback message. A modify
 * with NIF_INFO shows a notification and can log it for tests. The tip helpers convert between
 * QString and the record's fixed 64-byte UTF-8 field.
 */
#include "common/platform/shell/NotifyIcon.h"

#include "common/platform/windows/StatusWindow.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <map>
#include <memory>

namespace platform {
namespace {

// Ordered by owner pointer, then by id; std::less gives raw pointers a total order that operator<
// alone does not guarantee.
struct TrayKey
{
    const StatusWindow *owner;
    std::uint32_t id;
    bool operator<(const TrayKey &other) const
    {
        return owner != other.owner ? std::less<const StatusWindow *>()(owner, other.owner) : id < other.id;
    }
};

// Created on first use; an icon stays shown until NIM_DELETE erases it or the map is destroyed at
// exit.
std::map<TrayKey, std::unique_ptr<QSystemTrayIcon>> &icons()
{
    static std::map<TrayKey, std::unique_ptr<QSystemTrayIcon>> map;
    return map;
}

void showInfo(QSystemTrayIcon &icon, const NOTIFYICONDATA &data)
{
    constexpr int ShownMs = 8000;
    icon.showMessage(data.szInfoTitle, data.szInfo, QSystemTrayIcon::Information, ShownMs);
    // When unset or empty, the message is shown but not recorded.
    const QString recordPath = qEnvironmentVariable("TARVEL_TEST_NOTIFICATIONS");
    if (recordPath.isEmpty())
        return;
    QFile file(recordPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        const QJsonObject line {{"title", data.szInfoTitle}, {"text", data.szInfo}};
        file.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    }
}

int mouseMessageFor(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        return WM_LBUTTONDBLCLK;
    case QSystemTrayIcon::Context:
        return WM_RBUTTONUP;
    case QSystemTrayIcon::MiddleClick:
        return WM_MBUTTONUP;
    case QSystemTrayIcon::Trigger:
    // Any reason not listed here also reaches the owner as a left-button release.
    default:
        return WM_LBUTTONUP;
    }
}

} // namespace

void SetNotifyIconTip(NOTIFYICONDATA &data, const QString &text)
{
    QByteArray bytes = text.toUtf8();
    // Adding the NUL ends a text shorter than 64 bytes. A text of 64 bytes or more is cut to its
    // first 64 bytes and has no NUL, so the reader stops at 63 bytes.
    bytes += '\0';
    data.szTip.fill(' ');
    const qsizetype count = std::min<qsizetype>(bytes.size(), qsizetype(NotifyIconTipBytes));
    std::copy_n(bytes.constData(), count, data.szTip.begin());
}

QString NotifyIconTipText(const NOTIFYICONDATA &data)
{
    std::size_t length = 0;
    // The scan stops at 63 bytes even when the field has no NUL.
    while (length < NotifyIconTipBytes - 1 && data.szTip[length] != '\0')
        ++length;
    // A character cut in half by the 64-byte field is dropped, not shown as a broken one.
    std::size_t lead = length;
    while (lead > 0 && (static_cast<unsigned char>(data.szTip[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead > 0) {
        const auto first = static_cast<unsigned char>(data.szTip[lead - 1]);
        // For example, "ab" followed by the first two bytes of a three-byte character (E2 82)
        // gives length 4. Lead backs up to 3, and first is E2, so need is 3. Because 2 + 3 > 4,
        // length becomes 2 and the result is "ab".
        const std::size_t need = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (lead - 1 + need > length)
            length = lead - 1;
    }
    return QString::fromUtf8(data.szTip.data(), qsizetype(length));
}

bool Shell_NotifyIcon(NotifyIconCommand command, const NOTIFYICONDATA &data)
{
    const TrayKey key {data.hWnd, data.uID};
    auto &map = icons();
    const auto found = map.find(key);
    switch (command) {
    case NIM_ADD: {
        // Refused for a record without an owner, for an owner and id already in the map, or when
        // no tray is available.
        if (found != map.end() || !data.hWnd || !QSystemTrayIcon::isSystemTrayAvailable())
            return false;
        auto icon = std::make_unique<QSystemTrayIcon>();
        if (data.uFlags & NIF_ICON)
            icon->setIcon(data.hIcon);
        if (data.uFlags & NIF_TIP)
            icon->setToolTip(NotifyIconTipText(data));
        if (data.uFlags & NIF_MESSAGE) {
            // QPointer drops a queued click whose owner was destroyed before it was delivered.
            QPointer<StatusWindow> owner(data.hWnd);
            const UINT callback = data.uCallbackMessage;
            // Queued: the owner handles the click from its own message loop, as the shell's
            // posted callback would arrive, not from inside the tray's event handler.
            QObject::connect(
                icon.get(), &QSystemTrayIcon::activated, data.hWnd,
                [owner, callback](QSystemTrayIcon::ActivationReason reason) {
                    if (owner)
                        owner->Dispatch(callback, 0, mouseMessageFor(reason));
                },
                Qt::QueuedConnection);
        }
        icon->show();
        map.emplace(key, std::move(icon));
        return true;
    }
    case NIM_MODIFY:
        if (found == map.end())
            return false;
        if (data.uFlags & NIF_ICON)
            found->second->setIcon(data.hIcon);
        if (data.uFlags & NIF_TIP)
            found->second->setToolTip(NotifyIconTipText(data));
        if (data.uFlags & NIF_INFO)
            showInfo(*found->second, data);
        return true;
    case NIM_DELETE:
        if (found == map.end())
            return false;
        found->second->hide();
        // Erasing the entry destroys the icon through its unique_ptr.
        map.erase(found);
        return true;
    }
    // Reached only for a command value outside the three enumerators.
    return false;
}

int NotifyIconCount()
{
    return int(icons().size());
}

QString NotifyIconToolTip(const StatusWindow *owner, std::uint32_t id)
{
    const auto found = icons().find(TrayKey {owner, id});
    return found == icons().end() ? QString() : found->second->toolTip();
}

} // namespace platform
