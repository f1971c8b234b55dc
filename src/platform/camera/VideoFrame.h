#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One camera frame: 8-bit 4:2:0 bi-planar (NV12), full range. Plane 0 is luma,
// one byte per pixel; plane 1 is interleaved Cb/Cr at half resolution. Rows are
// addressed with each plane's bytes per row, which may exceed the width. Frames
// are immutable and shared read-only between queues through FramePtr.
class VideoFrame {
public:
    VideoFrame(int width, int height, std::vector<uint8_t> luma, int lumaBytesPerRow,
               std::vector<uint8_t> chroma, int chromaBytesPerRow);

    // A frame of one grey value, neutral chroma (tests and placeholders).
    static std::shared_ptr<const VideoFrame> filled(int width, int height, uint8_t grey);

    int width() const { return width_; }
    int height() const { return height_; }
    // False when the planes are too small for the size: such a frame is never read.
    bool valid() const { return valid_; }
    double aspect() const { return double(width_) / double(height_ > 0 ? height_ : 1); }

    const uint8_t* luma() const { return luma_.data(); }
    int lumaBytesPerRow() const { return lumaBytesPerRow_; }
    const uint8_t* chroma() const { return chroma_.data(); }
    int chromaBytesPerRow() const { return chromaBytesPerRow_; }

    // Luma at a column and a picture row (row 0 at the top); 0 outside.
    uint8_t lumaAt(int column, int row) const;

private:
    // A pool fills its frames again, but only while it holds them alone.
    friend class FramePool;
    VideoFrame() : VideoFrame(0, 0, {}, 0, {}, 0) {}
    // Tightly packed planes for that size; keeps the memory when it fits.
    void reshape(int width, int height);
    uint8_t* writableLuma() { return luma_.data(); }
    uint8_t* writableChroma() { return chroma_.data(); }

    int width_;
    int height_;
    std::vector<uint8_t> luma_;
    int lumaBytesPerRow_;
    std::vector<uint8_t> chroma_;
    int chromaBytesPerRow_;
    bool valid_;
};

using FramePtr = std::shared_ptr<const VideoFrame>;
