/*
 * Holds the two planes of a picture and decides once, at construction or reshape, whether they are
 * large enough to read. The pixel accessor relies on that stored verdict and checks only its own
 * coordinates.
 */
#include "platform/camera/VideoFrame.h"

VideoFrame::VideoFrame(int width, int height, std::vector<uint8_t> luma, int lumaBytesPerRow,
                       std::vector<uint8_t> chroma, int chromaBytesPerRow)
    : width_(width), height_(height), luma_(std::move(luma)), lumaBytesPerRow_(lumaBytesPerRow),
      chroma_(std::move(chroma)), chromaBytesPerRow_(chromaBytesPerRow) {
    // Odd sizes round up so the last column and row still have chroma: a 5 by 3 picture needs 6
    // bytes per chroma row and 2 rows.
    const int chromaRows = (height + 1) / 2;
    const int chromaWidth = 2 * ((width + 1) / 2);
    valid_ = width > 0 && height > 0 && lumaBytesPerRow >= width && chromaBytesPerRow >= chromaWidth &&
             luma_.size() >= size_t(lumaBytesPerRow) * size_t(height) &&
             chroma_.size() >= size_t(chromaBytesPerRow) * size_t(chromaRows);
}

std::shared_ptr<const VideoFrame> VideoFrame::filled(int width, int height, uint8_t grey) {
    const int chromaWidth = 2 * ((width + 1) / 2);
    return std::make_shared<const VideoFrame>(
        width, height, std::vector<uint8_t>(size_t(width) * size_t(height), grey), width,
        std::vector<uint8_t>(size_t(chromaWidth) * size_t((height + 1) / 2), 128), chromaWidth);
}

void VideoFrame::reshape(int width, int height) {
    const int chromaWidth = 2 * ((width + 1) / 2);
    width_ = width;
    height_ = height;
    lumaBytesPerRow_ = width;
    chromaBytesPerRow_ = chromaWidth;
    // Resizing does not clear old pixels, so the caller must fill both planes.
    luma_.resize(size_t(width) * size_t(height));
    chroma_.resize(size_t(chromaWidth) * size_t((height + 1) / 2));
    valid_ = width > 0 && height > 0;
}

uint8_t VideoFrame::lumaAt(int column, int row) const {
    if (!valid_ || column < 0 || row < 0 || column >= width_ || row >= height_) return 0;
    // Rows step by the stride, not the width: with 8 bytes per row, column 2 of row 3 is byte 26.
    return luma_[size_t(row) * size_t(lumaBytesPerRow_) + size_t(column)];
}
