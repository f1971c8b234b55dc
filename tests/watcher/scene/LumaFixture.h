#pragma once

#include "watcher/scene/LumaView.h"

#include <QPointF>

#include <cstdint>
#include <vector>

// A small synthetic luma plane for the measurement tests, painted in picture
// pixels with the origin at the bottom left. Rows carry a few bytes of padding
// so that reading by width instead of bytes per row would show.
class LumaFixture {
public:
    LumaFixture(int width, int height, uint8_t grey = 0)
        : width_(width), height_(height), stride_(width + 5), bytes_(size_t(stride_) * size_t(height), grey)
    {
        // The padding holds a value no fixture paints.
        for (int row = 0; row < height; ++row)
            for (int x = width; x < stride_; ++x)
                bytes_[size_t(row) * size_t(stride_) + size_t(x)] = 77;
    }

    void set(int x, int y, uint8_t grey) { bytes_[size_t(height_ - 1 - y) * size_t(stride_) + size_t(x)] = grey; }

    // Every pixel from paint(x, y).
    template <class Paint>
    void paint(Paint paint)
    {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                set(x, y, uint8_t(paint(x, y)));
    }

    LumaView view() const { return {bytes_.data(), width_, height_, stride_}; }

private:
    int width_;
    int height_;
    int stride_;
    std::vector<uint8_t> bytes_;
};

// An eye's outline as a landmark detector gives it: six points around an eye
// `width` long and `height` high, level with the picture.
inline std::vector<QPointF> eyeOutline(QPointF centre, double width, double height)
{
    const double x = centre.x(), y = centre.y(), w = width / 2, h = height / 2;
    return {{x - w, y}, {x - w / 2, y + h}, {x + w / 2, y + h}, {x + w, y}, {x + w / 2, y - h}, {x - w / 2, y - h}};
}
