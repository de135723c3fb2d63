#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

namespace gui {

// A key combination that works on the whole desktop, whichever program has the keyboard, as a
// desktop program registers one (on X11, a passive grab of the key on the root window). Only where
// the desktop allows it: under Wayland, or when another program holds the combination, it is not
// registered and the program should not offer it.
class DesktopHotKey final : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopHotKey)

public:
    // Ctrl (and nothing else of Shift, Alt, the logo key) with the function key F<number>.
    DesktopHotKey(int functionKey, QObject *parent = nullptr);
    ~DesktopHotKey() override;

    bool Registered() const { return m_keycode != 0; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

signals:
    // The combination was pressed; told from the event loop, after the key's own event.
    void pressed();

private:
    void ungrab();

    std::uint8_t m_keycode = 0;
    std::uint32_t m_root = 0;
};

} // namespace gui
