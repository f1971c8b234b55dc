/*
 * Lends out reusable frames, using each shared pointer's count as the only record of what is free.
 * The returned Fill holds a reference itself, so a second take() cannot pick the same frame while
 * the first is being written.
 */
#include "platform/camera/FramePool.h"

#include <atomic>

std::optional<FramePool::Fill> FramePool::take(int width, int height)
{
    std::shared_ptr<VideoFrame>* free = nullptr;
    for (auto& frame : frames_) {
        if (frame.use_count() == 1) {
            free = &frame;
            break;
        }
    }
    if (!free) {
        if (frames_.size() >= capacity_)
            return std::nullopt;
        // A new frame starts as 0 by 0, so the check below sizes it for any nonzero request.
        frames_.push_back(std::shared_ptr<VideoFrame>(new VideoFrame()));
        free = &frames_.back();
    } else {
        // The last reader let go on another thread; see its reads finished
        // before writing over them.
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    VideoFrame& frame = **free;
    if (frame.width() != width || frame.height() != height)
        frame.reshape(width, height);
    return Fill{*free, frame.writableLuma(), frame.lumaBytesPerRow(), frame.writableChroma(), frame.chromaBytesPerRow()};
}
