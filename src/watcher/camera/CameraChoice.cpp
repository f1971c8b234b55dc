/*
 * Picks a camera and a capture format from the listed ones by fixed preferences, and returns
 * nothing when none fits. captureMode tries widestFormat first and turns to presetFormat only when
 * no wide format qualifies. Both return an index into the caller's list, and captureMode copies
 * the format out of it.
 */
#include "watcher/camera/CameraChoice.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace {

constexpr double minimumRate = 24;

// The fastest format of exactly that size, the first listed of equal rates.
std::optional<size_t> fastestOfSize(const std::vector<CameraFormat>& formats, int width, int height)
{
    std::optional<size_t> best;
    for (size_t i = 0; i < formats.size(); ++i) {
        if (formats[i].width != width || formats[i].height != height)
            continue;
        if (!best || formats[i].maxFrameRate() > formats[*best].maxFrameRate())
            best = i;
    }
    return best;
}

}

std::optional<CameraDevice> CameraChoice::pickCamera(const std::vector<CameraDevice>& devices, const QString& savedId)
{
    if (!savedId.isEmpty()) {
        auto saved = std::find_if(devices.begin(), devices.end(), [&](const CameraDevice& d) { return d.id == savedId; });
        if (saved != devices.end())
            return *saved;
    }
    // Also reached when the saved camera is not listed. The order here is the preference; within a
    // kind the first listed device wins.
    for (CameraDevice::Kind kind : {CameraDevice::Kind::testSource, CameraDevice::Kind::builtIn,
                                    CameraDevice::Kind::external}) {
        auto first = std::find_if(devices.begin(), devices.end(), [&](const CameraDevice& d) { return d.kind == kind; });
        if (first != devices.end())
            return *first;
    }
    return std::nullopt;
}

std::optional<size_t> CameraChoice::widestFormat(const std::vector<CameraFormat>& formats)
{
    std::optional<size_t> widest;
    for (size_t i = 0; i < formats.size(); ++i) {
        const CameraFormat& format = formats[i];
        // The ratio may be up to 0.06 off 1.778: 1366×768 (1.779) passes, 1280×800 (1.6) does not.
        // A height of 0 is divided as 1, and the huge ratio then fails.
        const bool candidate = format.width >= 1280 && format.width <= 3000 &&
                               std::abs(double(format.width) / std::max(format.height, 1) - 16.0 / 9.0) < 0.06 &&
                               format.maxFrameRate() >= minimumRate;
        if (candidate && (!widest || format.width > formats[*widest].width))
            widest = i;
    }
    return widest;
}

std::optional<size_t> CameraChoice::presetFormat(const std::vector<CameraFormat>& formats)
{
    // The rate is not checked for this size: 1920×1080 at 15 frames a second still beats 640×480
    // at 30.
    if (auto fullHd = fastestOfSize(formats, 1920, 1080))
        return fullHd;
    if (auto hd = fastestOfSize(formats, 1280, 720))
        return hd;
    auto rank = [](const CameraFormat& f) {
        // Compared left to right, so 640×480 at 30 beats 1600×1200 at 10: pixels count only
        // between formats on the same side of the minimum rate.
        return std::tuple(f.maxFrameRate() >= minimumRate, int64_t(f.width) * f.height, f.maxFrameRate());
    };
    std::optional<size_t> best;
    for (size_t i = 0; i < formats.size(); ++i)
        if (!best || rank(formats[i]) > rank(formats[*best]))
            best = i;
    return best;
}

CameraChoice::Mode CameraChoice::captureMode(const std::vector<CameraFormat>& formats)
{
    if (auto wide = widestFormat(formats)) {
        const CameraFormat& format = formats[*wide];
        return {format, QString::number(format.width) + QChar(0x00D7) + QString::number(format.height)};
    }
    if (auto preset = presetFormat(formats))
        return {formats[*preset], QString()};
    return {};
}
