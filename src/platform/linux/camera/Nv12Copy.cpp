/*
 * Copies the two NV12 planes row by row, since source and target may have different strides.
 * Full-range video is copied as it is; limited-range video goes through one of two tables that the
 * constructor fills once, so no arithmetic is done per pixel.
 */
#include "platform/linux/camera/Nv12Copy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

void copyRows(const uint8_t* from, int fromStride, uint8_t* to, int toStride, int bytes, int rows)
{
    for (int row = 0; row < rows; ++row)
        std::memcpy(to + size_t(row) * toStride, from + size_t(row) * fromStride, size_t(bytes));
}

void mapRows(const uint8_t* from, int fromStride, uint8_t* to, int toStride, int bytes, int rows,
             const std::array<uint8_t, 256>& table)
{
    for (int row = 0; row < rows; ++row) {
        const uint8_t* source = from + size_t(row) * fromStride;
        uint8_t* target = to + size_t(row) * toStride;
        for (int i = 0; i < bytes; ++i)
            target[i] = table[source[i]];
    }
}

uint8_t clampByte(double value) { return uint8_t(std::clamp(std::lround(value), 0L, 255L)); }

}

Nv12Copy::Nv12Copy()
{
    for (int value = 0; value < 256; ++value) {
        // Values outside the limited range are clamped: luma 235 gives 255, and luma 10 gives
        // about -7, so 0. Chroma 128 stays 128, while 240 gives 255.5, rounds to 256 and is
        // clamped to 255.
        luma_[value] = clampByte((value - 16) * 255.0 / 219.0);
        chroma_[value] = clampByte((value - 128) * 255.0 / 224.0 + 128);
    }
}

void Nv12Copy::copy(const Planes& from, bool limitedRange, const FramePool::Fill& into) const
{
    // Chroma is halved both ways, rounding up: a 5x5 picture has 3 rows of 3 two-byte pairs, 6
    // bytes each.
    const int chromaBytes = 2 * ((from.width + 1) / 2);
    const int chromaRows = (from.height + 1) / 2;
    if (limitedRange) {
        mapRows(from.luma, from.lumaStride, into.luma, into.lumaBytesPerRow, from.width, from.height, luma_);
        mapRows(from.chroma, from.chromaStride, into.chroma, into.chromaBytesPerRow, chromaBytes, chromaRows, chroma_);
    } else {
        copyRows(from.luma, from.lumaStride, into.luma, into.lumaBytesPerRow, from.width, from.height);
        copyRows(from.chroma, from.chromaStride, into.chroma, into.chromaBytesPerRow, chromaBytes, chromaRows);
    }
}
