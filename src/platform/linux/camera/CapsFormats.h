#pragma once

#include "platform/camera/CameraFormat.h"

#include <vector>

typedef struct _GstCaps GstCaps;

// The formats a camera offers, read from its capabilities: raw video and MJPEG
// (other encodings are left out). A structure that gives ranges of sizes stands
// for its largest size and the common sizes 1920×1080, 1280×720 and 640×480
// that fit in it.
class CapsFormats {
public:
    static std::vector<CameraFormat> read(const GstCaps* caps);
};
