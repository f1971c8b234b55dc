#pragma once

#include <QString>

// One picture size and encoding a camera can deliver, with the highest frame
// rate it reaches at that size (as a fraction, as the device reports it).
struct CameraFormat {
    enum class Encoding { raw, mjpeg };

    Encoding encoding = Encoding::raw;
    QString pixelFormat;  // the raw layout ("YUY2", "NV12", …); empty for MJPEG
    int width = 0;
    int height = 0;
    int rateNumerator = 0;
    int rateDenominator = 1;

    double maxFrameRate() const { return rateDenominator > 0 ? double(rateNumerator) / rateDenominator : 0; }
    bool operator==(const CameraFormat&) const = default;
};
