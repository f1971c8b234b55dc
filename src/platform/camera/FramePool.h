#pragma once

#include "platform/camera/VideoFrame.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

// A few frames that a capture fills again and again, so that frames cost no
// allocation once the pool is warm. A frame returns to the pool when the last
// FramePtr to it is released. Used from one thread at a time.
class FramePool {
public:
    // Where to write the planes of a taken frame before handing `frame` out.
    struct Fill {
        FramePtr frame;
        uint8_t* luma;
        int lumaBytesPerRow;
        uint8_t* chroma;
        int chromaBytesPerRow;
    };

    explicit FramePool(size_t capacity = 4) : capacity_(capacity) {}

    // A frame of that size that nobody else holds; none when every frame of a
    // full pool is still in use (a reader that keeps them all loses frames).
    std::optional<Fill> take(int width, int height);

    size_t size() const { return frames_.size(); }

private:
    size_t capacity_;
    std::vector<std::shared_ptr<VideoFrame>> frames_;
};
