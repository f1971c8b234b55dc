/*
 * Turns a key code and abstract modifiers into X11 grabs, and grabbed key events back into handler
 * calls. grab() looks up the current modifier layout, grabs the combination in its lock variants
 * and files the result in entries_ by id; keyPressed() compares events with those entries after
 * stripping the lock bits. held_ and releasedAt_ link the press and release paths, so that a key
 * held down fires once. The handler runs later from the event loop, so its result has no say in
 * whether the event is consumed.
 */
#include "platform/linux/keys/XcbGlobalKeys.h"

#include "platform/linux/x11/X11Connection.h"

#include <QCoreApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>

namespace {

// The modifier bits a press may carry that take part in matching.
constexpr uint16_t kModifierBits = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_LOCK | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                   XCB_MOD_MASK_2 | XCB_MOD_MASK_3 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;

} // namespace

XcbGlobalKeys::XcbGlobalKeys() : connection_(X11Connection::application()), lockBits_(XCB_MOD_MASK_LOCK)
{
    if (connection_)
        QCoreApplication::instance()->installNativeEventFilter(this);
}

XcbGlobalKeys::~XcbGlobalKeys()
{
    for (const auto& [id, entry] : entries_)
        release(entry.grabs);
    // The application object may already be gone here, and then there is nothing to remove the
    // filter from.
    if (connection_ && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

// Searches the server's modifier table, eight rows of keycodes_per_modifier key codes, for the
// keys that carry Alt, Super and Num Lock. The row number gives the bit: Num Lock in row 4 yields
// 1 << 4 = 16, which is Mod2. The first matching row wins, and whatever is not found keeps its
// default of Mod1, Mod4 or 0.
XcbGlobalKeys::ModifierBits XcbGlobalKeys::modifierBits() const
{
    ModifierBits bits{XCB_MOD_MASK_1, XCB_MOD_MASK_4, 0};
    bool altFound = false;
    bool superFound = false;
    xcb_get_modifier_mapping_reply_t* reply =
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr);
    if (!reply)
        return bits;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection_);
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    for (int modifier = 0; symbols && modifier < 8; ++modifier) {
        const auto bit = static_cast<uint16_t>(1u << modifier);
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            // Zero marks an unused slot in a row.
            if (!code)
                continue;
            for (int column = 0; column < 4; ++column) {
                const xcb_keysym_t sym = xcb_key_symbols_get_keysym(symbols, code, column);
                if (sym == XKB_KEY_Num_Lock && !bits.numLock)
                    bits.numLock = bit;
                if ((sym == XKB_KEY_Alt_L || sym == XKB_KEY_Alt_R) && !altFound) {
                    bits.alt = bit;
                    altFound = true;
                }
                if ((sym == XKB_KEY_Super_L || sym == XKB_KEY_Super_R) && !superFound) {
                    bits.super = bit;
                    superFound = true;
                }
            }
        }
    }
    if (symbols)
        xcb_key_symbols_free(symbols);
    // codes points into the reply, so it can be freed only after the loop.
    std::free(reply);
    return bits;
}

// An earlier grab under the same id is dropped first, so a refused call leaves the id without a
// grab.
bool XcbGlobalKeys::grab(uint32_t id, uint32_t keyCode, uint32_t modifiers)
{
    ungrab(id);
    if (!connection_)
        return false;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // This also keeps the cast to uint8_t below lossless, as max_keycode is at most 255.
    if (keyCode < setup->min_keycode || keyCode > setup->max_keycode)
        return false;

    const ModifierBits bits = modifierBits();
    uint16_t mask = 0;
    if (modifiers & shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & alt)
        mask |= bits.alt;
    if (modifiers & super)
        mask |= bits.super;
    // Kept for keyPressed(), which has to ignore the lock bits that the grabs below add.
    lockBits_ = XCB_MOD_MASK_LOCK | bits.numLock;

    // One grab for every state of Caps Lock and Num Lock, so the combination
    // works whichever of them is on.
    std::vector<uint16_t> locks{0, XCB_MOD_MASK_LOCK};
    // With Control+Alt as 4 | 8 = 12 and Num Lock on 16, the grabbed masks are 12, 14, 28 and 30.
    if (bits.numLock && !(mask & bits.numLock)) {
        locks.push_back(bits.numLock);
        locks.push_back(XCB_MOD_MASK_LOCK | bits.numLock);
    }

    Entry entry{static_cast<uint8_t>(keyCode), mask, {}};
    for (auto roots = xcb_setup_roots_iterator(setup); roots.rem; xcb_screen_next(&roots)) {
        const xcb_window_t root = roots.data->root;
        for (uint16_t lock : locks) {
            const Grab one{root, entry.keyCode, static_cast<uint16_t>(mask | lock)};
            const xcb_void_cookie_t cookie = xcb_grab_key_checked(connection_, 1, root, one.mask, one.keyCode,
                                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            // Waits for the server's verdict, since it refuses a combination that another client
            // has grabbed. One refusal undoes the grabs made so far, so an id holds all its roots
            // and lock states or none.
            if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
                std::free(error);
                release(entry.grabs);
                return false;
            }
            entry.grabs.push_back(one);
        }
    }
    entries_[id] = std::move(entry);
    return true;
}

void XcbGlobalKeys::ungrab(uint32_t id)
{
    const auto it = entries_.find(id);
    if (it == entries_.end())
        return;
    release(it->second.grabs);
    entries_.erase(it);
}

void XcbGlobalKeys::release(const std::vector<Grab>& grabs)
{
    if (!connection_ || grabs.empty())
        return;
    for (const Grab& one : grabs)
        xcb_ungrab_key(connection_, one.keyCode, one.root, one.mask);
    // xcb only buffers the ungrab requests; without a flush the keys could stay grabbed until
    // something else is sent.
    xcb_flush(connection_);
}

void XcbGlobalKeys::onPressed(std::function<bool(uint32_t id)> handler) { handler_ = std::move(handler); }

bool XcbGlobalKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by SendEvent and is not part of the event's kind.
    switch (event->response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto* press = static_cast<const xcb_key_press_event_t*>(message);
        return keyPressed(press->detail, press->state, press->time);
    }
    case XCB_KEY_RELEASE: {
        const auto* release = static_cast<const xcb_key_release_event_t*>(message);
        return keyReleased(release->detail, release->time);
    }
    default: return false;
    }
}

// Returns true, which ends Qt's handling of the event, for a press that matches an entry, repeats
// included. Entries are tried in ascending id and the first match takes the press.
bool XcbGlobalKeys::keyPressed(uint8_t keyCode, uint16_t state, uint32_t time)
{
    // The state also carries mouse button bits, which kModifierBits drops. With Num Lock on 16,
    // Control+Alt arrives as 28, and 28 without 2 | 16 is the stored 12.
    const uint16_t mask = state & kModifierBits & ~lockBits_;
    for (const auto& [id, entry] : entries_) {
        if (entry.keyCode != keyCode || entry.mask != mask)
            continue;
        const auto released = releasedAt_.find(keyCode);
        // A release at 5000 empties held_, but a press also stamped 5000 still counts as a repeat;
        // a press at 5120 is a new one.
        const bool repeat = held_.count(keyCode) || (released != releasedAt_.end() && released->second == time);
        held_.insert(keyCode);
        if (!repeat && handler_) {
            // Act after the X event is handled, from the main loop.
            const uint32_t fired = id;
            QMetaObject::invokeMethod(
                &context_, [this, fired] {
                    // Tested again because onPressed() may have replaced the handler while the
                    // call was queued.
                    if (handler_)
                        handler_(fired);
                }, Qt::QueuedConnection);
        }
        return true;
    }
    return false;
}

bool XcbGlobalKeys::keyReleased(uint8_t keyCode, uint32_t time)
{
    // Matched by key code alone, as the modifiers may be let go before the key. Releases of other
    // keys go on to Qt.
    if (!held_.erase(keyCode))
        return false;
    releasedAt_[keyCode] = time;
    return true;
}
