#pragma once

#include "platform/camera/FramePool.h"

#include <array>
#include <cstdint>

// Copies NV12 planes into a pooled frame. Limited-range video (luma 16…235,
// chroma 16…240) is widened to full range on the way, through tables, so that
// black reads as 0 whatever the camera sends.
class Nv12Copy {
public:
    struct Planes {
        const uint8_t* luma;
        int lumaStride;
        const uint8_t* chroma;
        int chromaStride;
        int width;
        int height;
    };

    Nv12Copy();

    void copy(const Planes& from, bool limitedRange, const FramePool::Fill& into) const;

private:
    std::array<uint8_t, 256> luma_;
    std::array<uint8_t, 256> chroma_;
};
