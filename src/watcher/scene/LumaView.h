#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

class VideoFrame;

// A read-only view of a frame's luma plane: one byte a pixel, row 0 at the top,
// rows `bytesPerRow` apart. The measurements read it at points in picture
// pixels with the origin at the bottom left: column int(x), row
// height - 1 - int(y), truncating toward zero. An empty view reads nothing.
struct LumaView {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerRow = 0;

    // The frame's luma plane; empty for a frame that cannot be read.
    static LumaView of(const VideoFrame& frame);

    bool empty() const { return data == nullptr || width <= 0 || height <= 0; }

    // Luma at a bottom-left picture point; none outside the picture, and for a
    // position that is not a finite number within the integer range.
    std::optional<uint8_t> at(double x, double y) const
    {
        // Outside (-2^31, 2^31) truncation is undefined; NaN fails both tests.
        constexpr double limit = 2147483648.0;
        if (empty() || !(x > -limit && x < limit && y > -limit && y < limit))
            return std::nullopt;
        const int column = int(x);
        const int up = int(y);
        if (column < 0 || column >= width || up < 0 || up >= height)
            return std::nullopt;
        return pixel(column, up);
    }

    // Luma at a column and a bottom-left row, both inside the picture.
    uint8_t pixel(int column, int up) const
    {
        return data[size_t(height - 1 - up) * size_t(bytesPerRow) + size_t(column)];
    }
};
