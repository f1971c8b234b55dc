#pragma once

#include "platform/desktop/GlobalKeys.h"

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>
#include <map>
#include <set>
#include <vector>

struct xcb_connection_t;

// Global keys on X11: passive key grabs on every root window of the
// application's own X connection, read back through a native event filter.
// Without an X11 connection every grab is refused.
class XcbGlobalKeys final : public GlobalKeys, private QAbstractNativeEventFilter {
public:
    XcbGlobalKeys();
    ~XcbGlobalKeys() override;

    XcbGlobalKeys(const XcbGlobalKeys&) = delete;
    XcbGlobalKeys& operator=(const XcbGlobalKeys&) = delete;

    bool grab(uint32_t id, uint32_t keyCode, uint32_t modifiers) override;
    void ungrab(uint32_t id) override;
    void onPressed(std::function<bool(uint32_t id)> handler) override;

private:
    struct Grab {
        uint32_t root;
        uint8_t keyCode;
        uint16_t mask;
    };
    struct Entry {
        uint8_t keyCode;
        uint16_t mask; // without the lock bits
        std::vector<Grab> grabs;
    };
    // The X modifier bits that Alt, Super and NumLock sit on right now.
    struct ModifierBits {
        uint16_t alt;
        uint16_t super;
        uint16_t numLock;
    };

    ModifierBits modifierBits() const;
    void release(const std::vector<Grab>& grabs);
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    bool keyPressed(uint8_t keyCode, uint16_t state, uint32_t time);
    bool keyReleased(uint8_t keyCode, uint32_t time);

    xcb_connection_t* connection_ = nullptr;
    std::map<uint32_t, Entry> entries_;
    // The lock bits ignored when matching a press: Lock and NumLock.
    uint16_t lockBits_;
    std::function<bool(uint32_t)> handler_;
    // Keys of ours that are down, and when each was last released: the server's
    // own repeat sends a release and a press with one time stamp.
    std::set<uint8_t> held_;
    std::map<uint8_t, uint32_t> releasedAt_;
    // Context of the queued handler calls; dropped with this object.
    QObject context_;
};
