#pragma once

#include "platform/desktop/KeyboardLayout.h"

#include <QAbstractNativeEventFilter>

#include <memory>

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;

// Key texts from an XKB keymap: the X server's current one when the
// application runs on X11 (read again after the server announces a new
// keyboard map), else one compiled from layout names.
class XkbKeyboardLayout final : public KeyboardLayout, private QAbstractNativeEventFilter {
public:
    // The X server's keymap, or the system's default layout without X11.
    XkbKeyboardLayout();
    // A fixed keymap compiled from XKB layout names, such as "us" or "ru,us".
    explicit XkbKeyboardLayout(const QString& layouts);
    ~XkbKeyboardLayout() override;

    XkbKeyboardLayout(const XkbKeyboardLayout&) = delete;
    XkbKeyboardLayout& operator=(const XkbKeyboardLayout&) = delete;

    std::optional<QString> text(uint32_t keyCode) const override;

private:
    struct KeymapDeleter {
        void operator()(xkb_keymap* keymap) const;
    };
    using Keymap = std::unique_ptr<xkb_keymap, KeymapDeleter>;

    xkb_keymap* keymap() const;
    Keymap compile(const QString& layouts) const;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    xkb_context* context_ = nullptr;
    xcb_connection_t* connection_ = nullptr;
    int xkbEventBase_ = -1;
    bool fixed_ = false;
    mutable Keymap keymap_;
};
