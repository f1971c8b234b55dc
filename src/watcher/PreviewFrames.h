#pragma once

#include "platform/camera/VideoFrame.h"

#include <QImage>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// The newest camera frame for the camera-test window's picture. The frame side
// leaves a copy of each frame here, but only while the window wants them (so it
// costs one flag read otherwise), and never keeps a frame of the capture's pool:
// the planes are copied into buffers of its own that are reused. The window
// takes the newest copy at its own pace; a frame it missed is simply replaced.
// Neither side ever waits for more than a copy or a swap.
class PreviewFrames {
public:
    // Main queue: whether anyone shows the frames. Switching off drops the
    // one kept, so the next showing starts without an old picture.
    void setWanted(bool wanted);
    bool wanted() const { return wanted_.load(std::memory_order_relaxed); }

    // ".eyes" queue: keeps a copy of the frame while wanted.
    void offer(const VideoFrame& frame);

    // Main queue: the newest frame since the last take, as an RGB picture made
    // smaller by whole steps as far as it stays `maxWidth` wide (0: full size).
    // False when no frame came since; `into` then stays as it was.
    bool takeNewest(QImage& into, int maxWidth = 0);

private:
    // Tightly packed NV12 planes.
    struct Planes {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> luma;
        std::vector<uint8_t> chroma;
    };
    static void toRgb(const Planes& planes, int step, QImage& into);

    std::atomic<bool> wanted_{false};
    std::mutex mutex_;
    // Under the lock: the newest copy, and whether the window has not seen it.
    Planes pending_;
    bool fresh_ = false;
    // Main queue: the copy being turned into a picture, swapped with pending_.
    Planes taken_;
};
