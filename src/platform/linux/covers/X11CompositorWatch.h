#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

struct xcb_connection_t;

// Hears a compositor arrive or leave: the X server reports every change of
// owner of the screen's _NET_WM_CM_S<n> selection (XFixes). Does nothing where
// Qt does not run on X11 or the server lacks XFixes. Main thread only.
class X11CompositorWatch final : public QObject, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    X11CompositorWatch();
    ~X11CompositorWatch() override;

    X11CompositorWatch(const X11CompositorWatch&) = delete;
    X11CompositorWatch& operator=(const X11CompositorWatch&) = delete;

    // Whether the server reports selection changes to this watch.
    bool watching() const { return connection_ != nullptr; }

signals:
    // The compositor selection got a new owner or lost its owner. Emitted on
    // the next turn of the main loop, outside Qt's event handling.
    void changed();

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    xcb_connection_t* connection_ = nullptr;
    uint8_t firstEvent_ = 0;
    uint32_t selection_ = 0;
};
