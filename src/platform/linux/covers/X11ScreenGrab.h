#pragma once

#include <QImage>
#include <QRect>

#include <cstddef>
#include <cstdint>

// Reads what part of the X screen shows, through shared memory with the
// server (a 4K screen in a few milliseconds, where a plain GetImage takes tens).
// One buffer is kept and reused; it is wiped as soon as the picture handed out
// is released, so no screen content lingers in it.
class X11ScreenGrab final {
public:
    X11ScreenGrab() = default;
    ~X11ScreenGrab();
    X11ScreenGrab(const X11ScreenGrab&) = delete;
    X11ScreenGrab& operator=(const X11ScreenGrab&) = delete;

    // The area in root-window pixels, clipped to the screen, or a null image
    // when it cannot be read this way. The image borrows the buffer: release it
    // before the next grab.
    QImage grab(const QRect& area);
    // Makes and touches the buffer a grab of the area needs, reading nothing:
    // the first grab then costs what later ones do.
    void prepare(const QRect& area);

private:
    // The area clipped to the screen, empty when it cannot be grabbed this way.
    QRect clip(const QRect& area);
    bool ensure(size_t bytes);
    void release();

    int shmId_ = -1;
    void* memory_ = nullptr;
    size_t size_ = 0;
    uint32_t segment_ = 0;
    bool unsupported_ = false;
    uint8_t depth_ = 24;
};
