#pragma once

#include "platform/camera/CameraDevice.h"
#include "platform/camera/CameraFormat.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// Which camera the watcher uses and which of its formats it asks for.
class CameraChoice {
public:
    struct Mode {
        std::optional<CameraFormat> format;  // none: the source's own
        QString view;                        // "1920×1080" for a chosen wide format, else empty
    };

    // The saved camera when it is listed; otherwise the test source, the first
    // built-in camera, or else the first plugged-in one. A loopback camera is
    // used only when it was chosen.
    static std::optional<CameraDevice> pickCamera(const std::vector<CameraDevice>& devices, const QString& savedId);

    // The widest 16:9 format from 1280 to 3000 pixels wide that reaches 24
    // frames a second; the first listed of equal widths.
    static std::optional<size_t> widestFormat(const std::vector<CameraFormat>& formats);

    // Without a wide format: 1920×1080, else 1280×720, else the device's best
    // other format (24 frames a second or more if it has one, then the most
    // pixels); at each size its fastest encoding.
    static std::optional<size_t> presetFormat(const std::vector<CameraFormat>& formats);

    // The wide format with its size as the view, else the preset without one.
    static Mode captureMode(const std::vector<CameraFormat>& formats);
};
