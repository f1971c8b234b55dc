#include "cover/FrostedGlass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int boxPasses = 3;
// Screen pixels of blur radius per pixel of box radius on the shrunk picture:
// three box passes of radius b spread about as far as a blur of radius 30 b
// over the full-size picture.
constexpr double radiusPerBox = 30;

// Averages each shrink x shrink block from every fourth pixel of every fourth
// row of it: plenty for a picture that is blurred this strongly next, and it
// keeps a 4K screen's picture to a few milliseconds. Each row read is one
// straight sweep.
void reduce(const QImage& in, int outWidth, int outHeight, std::vector<uint16_t> (&planes)[3])
{
    constexpr int step = 4;
    for (auto& plane : planes)
        plane.assign(size_t(outWidth) * outHeight, 0);
    const int width = in.width();
    const int height = in.height();
    // Kept between calls: fresh large buffers cost a page fault per page.
    thread_local std::vector<uint32_t> sums;
    sums.resize(size_t(outWidth) * 4);
    for (int oy = 0; oy < outHeight; ++oy) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y1 = std::min(height, (oy + 1) * FrostedGlass::shrink);
        for (int y = oy * FrostedGlass::shrink; y < y1; y += step) {
            const auto* row = reinterpret_cast<const uint32_t*>(in.constScanLine(y));
            for (int x = 0; x < width; x += step) {
                const uint32_t p = row[x];
                uint32_t* sum = &sums[size_t(x / FrostedGlass::shrink) * 4];
                sum[0] += (p >> 16) & 0xff;
                sum[1] += (p >> 8) & 0xff;
                sum[2] += p & 0xff;
                sum[3] += 1;
            }
        }
        const size_t base = size_t(oy) * outWidth;
        for (int ox = 0; ox < outWidth; ++ox) {
            const uint32_t* sum = &sums[size_t(ox) * 4];
            for (int channel = 0; channel < 3; ++channel)
                planes[channel][base + ox] = uint16_t(sum[channel] / sum[3]);
        }
    }
}

// One box pass along rows (stride 1) or columns (stride width), edges repeated.
// Each line is copied into a padded buffer so the sliding window needs no
// bounds checks.
void box(std::vector<uint16_t>& plane, std::vector<uint16_t>& line, int boxRadius, int count, int length, int stride,
         int next)
{
    const int window = 2 * boxRadius + 1;
    line.resize(size_t(length) + 2 * boxRadius + 1);
    for (int l = 0; l < count; ++l) {
        uint16_t* data = plane.data() + size_t(l) * next;
        for (int i = 0; i < boxRadius; ++i)
            line[size_t(i)] = data[0];
        for (int i = 0; i < length; ++i)
            line[size_t(boxRadius + i)] = data[size_t(i) * stride];
        for (int i = 0; i <= boxRadius; ++i)
            line[size_t(boxRadius + length + i)] = data[size_t(length - 1) * stride];
        uint32_t sum = 0;
        for (int i = 0; i < window; ++i)
            sum += line[size_t(i)];
        for (int i = 0; i < length; ++i) {
            data[size_t(i) * stride] = uint16_t(sum / window);
            sum += line[size_t(i + window)];
            sum -= line[size_t(i)];
        }
    }
}

}

QImage FrostedGlass::frost(const QImage& picture, int radius)
{
    if (picture.isNull())
        return {};
    const QImage source = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    const int width = (source.width() + shrink - 1) / shrink;
    const int height = (source.height() + shrink - 1) / shrink;
    thread_local std::vector<uint16_t> planes[3];
    reduce(source, width, height, planes);

    const int boxRadius = std::max(1, int(std::lround(radius / radiusPerBox)));
    thread_local std::vector<uint16_t> line;
    for (auto& plane : planes)
        for (int pass = 0; pass < boxPasses; ++pass) {
            box(plane, line, boxRadius, height, width, 1, width);
            box(plane, line, boxRadius, width, height, width, 1);
        }

    // A slight lift toward grey takes out what contrast the blur left.
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            auto lift = [](uint32_t v) { return (v * 7 + 128) / 8; };
            row[x] = 0xff000000u | lift(planes[0][i]) << 16 | lift(planes[1][i]) << 8 | lift(planes[2][i]);
        }
    }
    return out;
}
