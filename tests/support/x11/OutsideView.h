#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>

// The X server as another client sees it, through a connection of its own.
// Reading through the application's own connection would first send whatever
// that connection still holds back; this one sees only what reached the server.
class OutsideView {
public:
    OutsideView() : c_(xcb_connect(nullptr, &screenNumber_))
    {
        auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
        for (int i = screenNumber_; i > 0 && it.rem > 1; --i)
            xcb_screen_next(&it);
        root_ = it.rem ? it.data->root : 0;
    }
    ~OutsideView() { xcb_disconnect(c_); }
    OutsideView(const OutsideView&) = delete;
    OutsideView& operator=(const OutsideView&) = delete;

    bool connected() const { return !xcb_connection_has_error(c_) && root_; }

    uint32_t atom(const QByteArray& name) const
    {
        auto* reply = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(name.size()), name.constData()),
                                            nullptr);
        const uint32_t result = reply ? reply->atom : 0;
        std::free(reply);
        return result;
    }

    // Whether a compositor owns the screen's _NET_WM_CM_S<n> selection.
    bool compositing() const
    {
        const uint32_t selection = atom("_NET_WM_CM_S" + QByteArray::number(screenNumber_));
        auto* reply = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
        std::free(reply);
        return owned;
    }

    // A 32-bit CARDINAL property, if the window has it.
    std::optional<uint32_t> cardinal(uint32_t window, const QByteArray& name) const
    {
        auto* reply = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, window, atom(name), XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<uint32_t> value;
        if (reply && xcb_get_property_value_length(reply) == 4)
            value = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return value;
    }

    // What the screen shows in the area (root coordinates).
    QImage screenshot(const QRect& area) const
    {
        auto* reply = xcb_get_image_reply(c_,
                                          xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, int16_t(area.x()),
                                                        int16_t(area.y()), uint16_t(area.width()),
                                                        uint16_t(area.height()), ~0u),
                                          nullptr);
        if (!reply)
            return {};
        const QImage image(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4,
                           QImage::Format_RGB32);
        QImage copy = image.copy();
        std::free(reply);
        return copy;
    }

private:
    int screenNumber_ = 0;
    xcb_connection_t* c_;
    uint32_t root_ = 0;
};
