#include "common/gui/DesktopHotKey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/xcb.h>

#include <cstdlib>

namespace gui {
namespace {

// The keyboard's keysyms of the function keys F1, F2 ... (X11's keysymdef.h: XK_F1 is 0xffbe).
constexpr xcb_keysym_t KeysymF1 = 0xffbe;
// Modifiers that say nothing of the combination: Caps Lock and Num Lock (commonly on Mod2).
constexpr std::uint16_t IgnoredModifiers[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
// Those that make another combination.
constexpr std::uint16_t CountedModifiers = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;

xcb_connection_t *connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The first key code whose keysyms include the keysym; 0 when no key has it.
std::uint8_t keycodeOf(xcb_connection_t *x, xcb_keysym_t keysym)
{
    const xcb_setup_t *setup = xcb_get_setup(x);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        x, xcb_get_keyboard_mapping(x, xcb_keycode_t(first), std::uint8_t(count)), nullptr);
    if (!mapping)
        return 0;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    const int perKey = mapping->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(mapping);
    std::uint8_t found = 0;
    for (int index = 0; index < total && perKey > 0; ++index) {
        if (keysyms[index] == keysym) {
            found = std::uint8_t(first + index / perKey);
            break;
        }
    }
    std::free(mapping);
    return found;
}

} // namespace

DesktopHotKey::DesktopHotKey(int functionKey, QObject *parent) : QObject(parent)
{
    xcb_connection_t *x = connection();
    if (!x || functionKey < 1 || functionKey > 35)
        return;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    m_keycode = keycodeOf(x, KeysymF1 + xcb_keysym_t(functionKey - 1));
    if (!m_keycode)
        return;
    // Every grab or none: a combination that another program holds is not this program's.
    bool refused = false;
    for (const std::uint16_t ignored : IgnoredModifiers) {
        xcb_generic_error_t *error = xcb_request_check(
            x, xcb_grab_key_checked(x, 1, m_root, XCB_MOD_MASK_CONTROL | ignored, m_keycode, XCB_GRAB_MODE_ASYNC,
                                    XCB_GRAB_MODE_ASYNC));
        if (error) {
            refused = true;
            std::free(error);
        }
    }
    if (refused) {
        ungrab();
        m_keycode = 0;
        return;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DesktopHotKey::~DesktopHotKey()
{
    if (!Registered())
        return;
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
    ungrab();
}

void DesktopHotKey::ungrab()
{
    xcb_connection_t *x = connection();
    if (!x)
        return;
    for (const std::uint16_t ignored : IgnoredModifiers)
        xcb_ungrab_key(x, m_keycode, m_root, XCB_MOD_MASK_CONTROL | ignored);
    xcb_flush(x);
}

bool DesktopHotKey::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *key = static_cast<const xcb_key_press_event_t *>(message);
    if (key->detail != m_keycode || key->event != m_root || (key->state & CountedModifiers) != XCB_MOD_MASK_CONTROL)
        return false;
    // The release is the grab's as well: it reaches no window.
    if (type == XCB_KEY_PRESS)
        QMetaObject::invokeMethod(this, &DesktopHotKey::pressed, Qt::QueuedConnection);
    return true;
}

} // namespace gui
