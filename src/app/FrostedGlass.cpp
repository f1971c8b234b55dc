/*
 * Turns a picture into a smaller, blurred and slightly greyed one, with one output pixel per
 * shrink x shrink block. frost() settles the pixel format, reduce() averages the blocks into one
 * plane per colour, box() smooths each plane along rows and then columns, and the planes are
 * packed back into opaque pixels. The planes share one scratch buffer, which must match their size
 * because box() swaps it with the plane it worked on.
 */
#include "app/FrostedGlass.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A radius of 4 averages 9 pixels. Three passes reach 12 reduced pixels each way, and repeating a
// box average comes close to a Gaussian blur.
constexpr int boxRadius = 4;
constexpr int boxPasses = 3;

// Averages each shrink x shrink block, reading every other pixel of it: plenty
// for a picture that is blurred next, and a quarter of the reads.
void reduce(const QImage& in, int outWidth, int outHeight, std::vector<uint16_t> (&planes)[3])
{
    constexpr int step = 2;
    for (auto& plane : planes)
        plane.assign(size_t(outWidth) * outHeight, 0);
    const int width = in.width();
    const int height = in.height();
    for (int oy = 0; oy < outHeight; ++oy) {
        const int y0 = oy * FrostedGlass::shrink;
        // Blocks on the right and bottom edges may be cut short. The output size is rounded up
        // from the input, so each block still holds at least one pixel and n cannot be 0.
        const int y1 = std::min(height, y0 + FrostedGlass::shrink);
        for (int ox = 0; ox < outWidth; ++ox) {
            const int x0 = ox * FrostedGlass::shrink;
            const int x1 = std::min(width, x0 + FrostedGlass::shrink);
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int y = y0; y < y1; y += step) {
                const auto* row = reinterpret_cast<const uint32_t*>(in.constScanLine(y));
                for (int x = x0; x < x1; x += step) {
                    const uint32_t p = row[x];
                    r += (p >> 16) & 0xff;
                    g += (p >> 8) & 0xff;
                    b += p & 0xff;
                    ++n;
                }
            }
            const size_t i = size_t(oy) * outWidth + ox;
            planes[0][i] = uint16_t(r / n);
            planes[1][i] = uint16_t(g / n);
            planes[2][i] = uint16_t(b / n);
        }
    }
}

// One box pass along rows (stride 1) or columns (stride width), edges repeated.
void box(std::vector<uint16_t>& plane, std::vector<uint16_t>& scratch, int count, int length, int stride, int next)
{
    const int window = 2 * boxRadius + 1;
    for (int line = 0; line < count; ++line) {
        const size_t base = size_t(line) * next;
        // Clamping repeats the edge pixels, so index -4 reads pixel 0. The length must be at least
        // 1.
        auto at = [&](int i) { return plane[base + size_t(std::clamp(i, 0, length - 1)) * stride]; };
        uint32_t sum = 0;
        for (int i = -boxRadius; i <= boxRadius; ++i)
            sum += at(i);
        for (int i = 0; i < length; ++i) {
            scratch[base + size_t(i) * stride] = uint16_t(sum / window);
            // Slides the window instead of summing it again, so the cost does not grow with the
            // radius. At i = 0 the sum covers -4 to 4; adding 5 and dropping -4 makes it right for
            // i = 1.
            sum += at(i + boxRadius + 1);
            sum -= at(i - boxRadius);
        }
    }
    // The result becomes the plane and the old plane the next scratch. Its stale values do no
    // harm, since a pass writes every element.
    plane.swap(scratch);
}

}

QImage FrostedGlass::frost(const QImage& picture)
{
    if (picture.isNull())
        return {};
    // Both formats keep red, green and blue in the same bits of a 32-bit pixel, which is the
    // layout reduce() reads. Alpha is ignored.
    const QImage source = picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32
                              ? picture
                              : picture.convertToFormat(QImage::Format_RGB32);
    const int width = (source.width() + shrink - 1) / shrink;
    const int height = (source.height() + shrink - 1) / shrink;
    std::vector<uint16_t> planes[3];
    reduce(source, width, height, planes);

    std::vector<uint16_t> scratch(planes[0].size());
    for (auto& plane : planes)
        for (int pass = 0; pass < boxPasses; ++pass) {
            box(plane, scratch, height, width, 1, width);
            box(plane, scratch, width, height, width, 1);
        }

    // A slight lift toward grey takes out what contrast the blur left.
    QImage out(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const size_t i = size_t(y) * width + x;
            // Keeps seven eighths of the value and adds 16, rounded down: 0 becomes 16, 128 stays
            // 128 and 255 becomes 239. The result fits in 8 bits, so the shifts below cannot spill
            // into the next colour.
            auto lift = [](uint32_t v) { return (v * 7 + 128) / 8; };
            row[x] = 0xff000000u | lift(planes[0][i]) << 16 | lift(planes[1][i]) << 8 | lift(planes[2][i]);
        }
    }
    return out;
}
