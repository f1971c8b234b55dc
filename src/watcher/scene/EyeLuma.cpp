/*
 * Measures an eye directly in the luma plane: its texture, a normalised template and the height of
 * its dark band. The texture is read on an upright pixel grid clipped to the picture, while the
 * template and the band sample a window turned with the eye and give up as soon as one sample
 * falls outside. The band splits its own samples with an Otsu threshold, and irisBand repeats that
 * at three places along the eye. No state is kept between calls.
 */
#include "watcher/scene/EyeLuma.h"

#include "watcher/scene/LumaView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace {

// Positions beyond this are not truncated: the picture is never that large,
// and the stepping below stays exact in 64-bit integers.
constexpr double kFarthest = 9.0e15;

// The integer positions first, first + step, ... below `end`, kept to those
// within 0...size - 1; empty when a bound is not a usable number.
struct Steps {
    int64_t first = 0;
    int64_t end = 0;
};

std::optional<Steps> stepsWithin(double from, double to, int64_t step, int size)
{
    // Written as a negated test so that NaN, which fails every comparison, is refused before the
    // conversion to an integer.
    if (!(std::abs(from) < kFarthest && std::abs(to) < kFarthest))
        return std::nullopt;
    int64_t first = int64_t(from);
    const int64_t end = std::min<int64_t>(int64_t(to), size);
    // Moves up by whole steps, so the grid keeps its phase: from -7 with step 3 the first position
    // is 2, as in -7, -4, -1, 2.
    if (first < 0)
        first += (-first + step - 1) / step * step;
    return Steps{first, end};
}

}  // namespace

std::optional<double> EyeLuma::eyeDetail(std::span<const QPointF> points, const LumaView& luma)
{
    if (luma.empty() || points.empty())
        return std::nullopt;
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    const double w = maxX - minX;
    // An infinite coordinate, or NaN in the first point, ends up in these differences and stops
    // here.
    if (!std::isfinite(w) || !std::isfinite(maxY - minY))
        return std::nullopt;
    // An eye 100 pixels wide is read at every second pixel, one under 80 at every pixel; the step
    // must never be 0 or the loops below would not end.
    const int64_t step = std::max<int64_t>(int64_t(std::min(w / 40, kFarthest)), 1);
    const double cy = (minY + maxY) / 2;
    // A nearly closed eye has almost no height of its own, so the box is at least 0.44 eye widths
    // high.
    const double half = std::max((maxY - minY) / 2, 0.22 * w);

    const auto rows = stepsWithin(cy - half, cy + half, step, luma.height);
    const auto columns = stepsWithin(minX + 0.12 * w, maxX - 0.12 * w, step, luma.width);
    if (!rows || !columns)
        return std::nullopt;

    int64_t n = 0;
    double sum = 0;
    double squares = 0;
    for (int64_t y = rows->first; y < rows->end; y += step)
        for (int64_t x = columns->first; x < columns->end; x += step) {
            // pixel() does not check its position; the bounds from stepsWithin are what keep this
            // read inside the plane.
            const double l = luma.pixel(int(x), int(y));
            ++n;
            sum += l;
            squares += l * l;
        }
    if (n < 20)
        return std::nullopt;
    const double mean = sum / double(n);
    // Rounding can bring the variance of an even patch just below zero, which would make the root
    // NaN.
    return std::sqrt(std::max(squares / double(n) - mean * mean, 0.0));
}

bool EyeLuma::eyePatch(QPointF centre, double width, QPointF along, QPointF up, const LumaView& luma,
                       std::span<float, patchSize> out)
{
    double sum = 0;
    for (int j = 0; j < patchRows; ++j) {
        // Samples sit at cell centres, 0.7 / 12 of the eye width apart here and 1.4 / 24 along the
        // eye, which is the same distance: 2.8 pixels for a width of 48. This holds only when
        // `along` and `up` have unit length.
        const QPointF row = centre + up * (((j + 0.5) / patchRows - 0.5) * 0.7 * width);
        for (int k = 0; k < patchColumns; ++k) {
            const QPointF p = row + along * (((k + 0.5) / patchColumns - 0.5) * 1.4 * width);
            const auto l = luma.at(p.x(), p.y());
            if (!l)
                return false;
            out[size_t(j * patchColumns + k)] = float(*l);
            sum += *l;
        }
    }
    // Removing the mean and dividing by the length cancels even changes of brightness and
    // contrast, so the dot product of two templates is their correlation.
    const float mean = float(sum / patchSize);
    double length = 0;
    for (float& v : out) {
        v -= mean;
        length += double(v) * double(v);
    }
    length = std::sqrt(length);
    // One sample a single grey off the rest gives a length of about 0.998 and is refused; an even
    // window would divide by zero.
    if (!(length > 1))
        return false;
    for (float& v : out)
        v = float(v / length);
    return true;
}

std::optional<double> EyeLuma::irisShowing(QPointF centre, double width, QPointF along, QPointF up,
                                           const LumaView& luma)
{
    constexpr int rows = 32;
    constexpr int columns = 10;
    std::array<uint8_t, rows * columns> samples;
    std::array<int, 256> histogram{};
    for (int i = 0; i < rows; ++i) {
        const QPointF row = centre + up * (((i + 0.5) / rows - 0.5) * 0.8 * width);
        for (int j = 0; j < columns; ++j) {
            const QPointF p = row + along * (((j + 0.5) / columns - 0.5) * 0.5 * width);
            const auto l = luma.at(p.x(), p.y());
            if (!l)
                return std::nullopt;
            samples[size_t(i * columns + j)] = *l;
            ++histogram[*l];
        }
    }
    // The threshold comes from this window alone, so the split follows the light on this eye.
    const int threshold = otsuThreshold(histogram, rows * columns);
    int darkRows = 0;
    for (int i = 0; i < rows; ++i) {
        int dark = 0;
        for (int j = 0; j < columns; ++j)
            dark += samples[size_t(i * columns + j)] <= threshold;
        darkRows += dark >= 4;
    }
    // The share of dark rows times the window's height: 16 dark rows of 32 give 0.4 eye widths.
    return double(darkRows) / rows * 0.8;
}

std::optional<double> EyeLuma::irisBand(QPointF centre, double width, QPointF along, QPointF up,
                                       const LumaView& luma)
{
    // Far enough to catch a fit a pixel or two off, not so far that a closed
    // eye's corners read as a band.
    constexpr double reach = 0.08;
    auto best = irisShowing(centre, width, along, up, luma);
    if (!best)
        return best;
    // For an eye 50 pixels wide the window moves 4 pixels each way. A side window that leaves the
    // picture is skipped, and the others still count.
    for (const double side : {-reach, reach})
        if (const auto band = irisShowing(centre + along * (side * width), width, along, up, luma))
            best = std::max(*best, *band);
    return best;
}

int EyeLuma::otsuThreshold(std::span<const int, 256> histogram, int total)
{
    double all = 0;
    for (int v = 0; v < 256; ++v)
        all += double(v) * histogram[size_t(v)];
    int threshold = 128;
    double best = 0;
    int count = 0;
    double sum = 0;
    for (int v = 0; v < 256; ++v) {
        const int here = histogram[size_t(v)];
        count += here;
        if (count == 0)
            continue;
        // From here on the upper class would be empty, and its mean a division by zero.
        if (count >= total)
            break;
        sum += double(v) * here;
        const double rest = total - count;
        const double apart = sum / count - (all - sum) / rest;
        // The between-class variance without its constant factor 1 / total², which does not change
        // where the maximum lies.
        const double between = double(count) * rest * apart * apart;
        // Empty greys between two peaks score the same, and the strict test keeps the first: equal
        // peaks at 50 and 200 give 50, so `<=` puts the lower peak in the dark class.
        if (between > best) {
            best = between;
            threshold = v;
        }
    }
    return threshold;
}
