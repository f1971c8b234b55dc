/*
 * Answers which text a key produces by looking it up in a cached XKB keymap. The keymap is loaded
 * on first use by keymap(), and the native event filter merely empties the cache when the server
 * reports a change, so the next text() call loads the new one. A keymap built from layout names is
 * compiled once in the constructor and not reloaded.
 */
#include "platform/linux/keys/XkbKeyboardLayout.h"

#include "platform/linux/x11/X11Connection.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace {

// XKB event kinds (the byte after the event type) that announce a new keyboard
// map; xcb/xkb.h itself does not compile as C++.
constexpr uint8_t kNewKeyboardNotify = 0;
constexpr uint8_t kMapNotify = 1;

// The text of a key symbol when it is one printable character or more.
std::optional<QString> plainText(xkb_keysym_t symbol)
{
    // Zero means the symbol has no character, as with Shift or an arrow key.
    const uint32_t code = xkb_keysym_to_utf32(symbol);
    if (!code)
        return std::nullopt;
    const char32_t units[] = {code};
    const QString text = QString::fromUcs4(units, 1).trimmed();
    // Trimming turns Space and Tab into an empty text, and isPrint() rejects control characters
    // such as Escape (U+001B).
    if (text.isEmpty() || !text.at(0).isPrint())
        return std::nullopt;
    return text;
}

} // namespace

void XkbKeyboardLayout::KeymapDeleter::operator()(xkb_keymap* keymap) const { xkb_keymap_unref(keymap); }

XkbKeyboardLayout::XkbKeyboardLayout() : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
{
    xcb_connection_t* connection = X11Connection::application();
    if (!connection)
        return;
    uint8_t eventBase = 0;
    // When the setup fails, connection_ stays null and keymap() falls back to the default layout,
    // as it does without X11.
    if (!xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &eventBase, nullptr))
        return;
    connection_ = connection;
    xkbEventBase_ = eventBase;
    QCoreApplication::instance()->installNativeEventFilter(this);
}

XkbKeyboardLayout::XkbKeyboardLayout(const QString& layouts)
    : context_(xkb_context_new(XKB_CONTEXT_NO_FLAGS)), fixed_(true)
{
    keymap_ = compile(layouts);
}

XkbKeyboardLayout::~XkbKeyboardLayout()
{
    if (connection_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    // Members are destroyed after this body, so without the reset the keymap would outlive this
    // object's reference to the context.
    keymap_.reset();
    if (context_)
        xkb_context_unref(context_);
}

// A null layout makes libxkbcommon choose its default. names borrows the bytes of layout, which
// therefore has to live until the call returns. Names that do not compile give a null keymap.
XkbKeyboardLayout::Keymap XkbKeyboardLayout::compile(const QString& layouts) const
{
    if (!context_)
        return {};
    const QByteArray layout = layouts.toUtf8();
    xkb_rule_names names{};
    names.layout = layouts.isEmpty() ? nullptr : layout.constData();
    return Keymap(xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
}

xkb_keymap* XkbKeyboardLayout::keymap() const
{
    // A failed load from the server leaves keymap_ null and is tried again on the next call; a
    // fixed keymap that failed to compile stays null.
    if (!keymap_ && !fixed_) {
        if (connection_) {
            const int32_t device = xkb_x11_get_core_keyboard_device_id(connection_);
            if (device >= 0)
                keymap_.reset(xkb_x11_keymap_new_from_device(context_, connection_, device,
                                                             XKB_KEYMAP_COMPILE_NO_FLAGS));
        } else {
            keymap_ = compile({});
        }
    }
    return keymap_.get();
}

std::optional<QString> XkbKeyboardLayout::text(uint32_t keyCode) const
{
    xkb_keymap* map = keymap();
    if (!map || keyCode < xkb_keymap_min_keycode(map) || keyCode > xkb_keymap_max_keycode(map))
        return std::nullopt;
    // Layouts are tried in order at level 0, the one without Shift, and the first printable text
    // wins. A key that has no text in the first layout can still get one from the second.
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(map, keyCode);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        // The array belongs to the keymap and must not be freed.
        const xkb_keysym_t* symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(map, keyCode, layout, 0, &symbols);
        if (count == 1)
            if (auto text = plainText(symbols[0]))
                return text;
    }
    return std::nullopt;
}

bool XkbKeyboardLayout::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const int type = event->response_type & 0x7f;
    // The server changed the keyboard: read its map again on the next use.
    if (type == XCB_MAPPING_NOTIFY)
        keymap_.reset();
    else if (type == xkbEventBase_) {
        // XKB events share one event type and tell their kind in the second byte, which the
        // generic event calls pad0.
        const uint8_t xkbType = event->pad0;
        if (xkbType == kNewKeyboardNotify || xkbType == kMapNotify)
            keymap_.reset();
    }
    // The event is only observed, so Qt still gets to update its own keyboard state.
    return false;
}
