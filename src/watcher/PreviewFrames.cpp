/*
 * Hands camera pictures from the frame side to the window through two sets of planes. The frame
 * side overwrites the pending set under the lock; the window swaps it for its own set and converts
 * that to RGB without the lock. A flag marks whether the pending set is new, so each copy is taken
 * at most once.
 */
#include "watcher/PreviewFrames.h"

#include <algorithm>
#include <cstring>

namespace {

// Strong colours leave the byte range: luma 255 with a red difference of 127 gives 433, which must
// become 255 and not wrap around.
uint8_t clampByte(int value) { return uint8_t(value < 0 ? 0 : value > 255 ? 255 : value); }

} // namespace

void PreviewFrames::setWanted(bool wanted)
{
    wanted_.store(wanted, std::memory_order_relaxed);
    if (!wanted) {
        std::lock_guard lock(mutex_);
        fresh_ = false;
    }
}

void PreviewFrames::offer(const VideoFrame& frame)
{
    if (!wanted() || !frame.valid())
        return;
    const int width = frame.width();
    const int height = frame.height();
    // Chroma has one byte pair for two columns and one row for two lines, rounded up: a 5 by 5
    // picture needs 6 bytes in each of 3 rows.
    const int chromaWidth = 2 * ((width + 1) / 2);
    const int chromaRows = (height + 1) / 2;
    std::lock_guard lock(mutex_);
    pending_.width = width;
    pending_.height = height;
    // Buffers only grow, so a steady camera costs no allocation.
    pending_.luma.resize(size_t(width) * size_t(height));
    pending_.chroma.resize(size_t(chromaWidth) * size_t(chromaRows));
    // Copied row by row because the source rows may be longer than the picture is wide, while the
    // copy has no gaps.
    for (int row = 0; row < height; ++row)
        std::memcpy(pending_.luma.data() + size_t(row) * size_t(width),
                    frame.luma() + size_t(row) * size_t(frame.lumaBytesPerRow()), size_t(width));
    for (int row = 0; row < chromaRows; ++row)
        std::memcpy(pending_.chroma.data() + size_t(row) * size_t(chromaWidth),
                    frame.chroma() + size_t(row) * size_t(frame.chromaBytesPerRow()), size_t(chromaWidth));
    fresh_ = true;
}

bool PreviewFrames::takeNewest(QImage& into, int maxWidth)
{
    {
        std::lock_guard lock(mutex_);
        if (!fresh_)
            return false;
        fresh_ = false;
        // The swap costs the same at any picture size and returns the old buffers for reuse. The
        // pending set then holds an old picture, which the cleared flag keeps from being taken.
        std::swap(pending_, taken_);
    }
    // The conversion runs outside the lock, so the frame side never waits for it.
    // Never narrower than asked, so the view only ever shrinks the picture.
    const int step = maxWidth > 0 ? std::max(1, taken_.width / maxWidth) : 1;
    // A frame 1280 wide with 500 asked for gives step 2 and a picture 640 wide; step 3 would fall
    // below 500.
    toRgb(taken_, step, into);
    return true;
}

void PreviewFrames::toRgb(const Planes& planes, int step, QImage& into)
{
    const int width = planes.width / step;
    const int height = planes.height / step;
    // A picture of the right size and format is written over instead of being allocated anew.
    if (into.width() != width || into.height() != height || into.format() != QImage::Format_RGB32)
        into = QImage(width, height, QImage::Format_RGB32);
    const int chromaWidth = 2 * ((planes.width + 1) / 2);
    for (int y = 0; y < height; ++y) {
        const int sourceRow = y * step;
        const uint8_t* luma = planes.luma.data() + size_t(sourceRow) * size_t(planes.width);
        const uint8_t* chroma = planes.chroma.data() + size_t(sourceRow / 2) * size_t(chromaWidth);
        auto* out = reinterpret_cast<QRgb*>(into.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int column = x * step;
            // Columns 6 and 7 both read chroma bytes 6 and 7.
            const int pair = column & ~1;  // two neighbouring columns share their chroma
            const int lum = luma[column] << 8;
            const int cb = chroma[pair] - 128;
            const int cr = chroma[pair + 1] - 128;
            // Full-range BT.601 with 8 fractional bits.
            out[x] = 0xff000000u | uint32_t(clampByte((lum + 359 * cr + 128) >> 8)) << 16 |
                     uint32_t(clampByte((lum - 88 * cb - 183 * cr + 128) >> 8)) << 8 |
                     uint32_t(clampByte((lum + 454 * cb + 128) >> 8));
        }
    }
}
