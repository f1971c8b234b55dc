#pragma once

#include "platform/camera/CaptureBackend.h"

typedef struct _GError GError;

// What a GStreamer error during a start means for the caller: a busy device
// (another program captures from it) or a failure with the error's text.
class CaptureFailure {
public:
    static CaptureBackend::Result fromError(const GError* error, const char* debug);
};
