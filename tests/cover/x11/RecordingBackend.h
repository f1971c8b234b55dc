#pragma once

#include "platform/linux/covers/X11CoverBackend.h"
#include "platform/linux/covers/X11CoverSurface.h"
#include "platform/linux/x11/X11Display.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <vector>

// The real X11 backend, keeping hold of the windows it makes so a test can
// wait for them to paint.
class RecordingBackend final : public CoverBackend {
public:
    RecordingBackend()
    {
        connect(&real_, &CoverBackend::compositingChanged, this, &CoverBackend::compositingChanged);
    }

    std::unique_ptr<CoverSurface> makeSurface() override
    {
        auto surface = real_.makeSurface();
        made.push_back(static_cast<X11CoverSurface*>(surface.get()));
        return surface;
    }
    bool blurAvailable() const override { return real_.blurAvailable(); }
    bool setBlurRadius(uint32_t windowNumber, int radius) override { return real_.setBlurRadius(windowNumber, radius); }
    bool compositing() const override { return real_.compositing(); }
    bool reduceTransparency() const override { return false; }
    QImage snapshot(const QRect& frame) override { return real_.snapshot(frame); }
    void prepareSnapshot(const QRect& frame) override { real_.prepareSnapshot(frame); }

    // In creation order: a screen's top window comes first.
    std::vector<X11CoverSurface*> made;

private:
    X11CoverBackend real_;
};

// Runs the event loop until `done` holds (then lets the server catch up), or
// gives up after `ms`.
template <typename Done>
bool waitUntil(Done done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        X11Display::sync();
    }
    X11Display::sync();
    return true;
}
