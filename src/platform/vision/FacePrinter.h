#pragma once

#include <optional>

#include <QRectF>

#include "platform/vision/FeaturePrint.h"
#include "platform/camera/VideoFrame.h"

// Makes feature prints of face crops.
class FacePrinter {
public:
    virtual ~FacePrinter() = default;
    virtual bool available() const = 0;

    // The revision every print of this printer carries.
    virtual int revision() const = 0;

    // The print of the face filling `crop` (video coordinates), scaled to fill. With
    // `far`, the crop is first shrunk to 40 pixels wide and enlarged again with linear
    // sampling, as the face would look from across a room. Absent on failure. Never throws.
    virtual std::optional<FeaturePrint> print(const VideoFrame& frame, const QRectF& crop, bool far) = 0;
};
