/*
 * Returns whatever status was last set, starting as authorized, so a change shows at the next
 * status() call.
 */
#pragma once

#include "platform/camera/CameraPermission.h"

// A camera permission a test sets.
class FakeCameraPermission final : public CameraPermission {
public:
    explicit FakeCameraPermission(Status status = Status::authorized) : status_(status) {}

    Status status() const override { return status_; }
    void setStatus(Status status) { status_ = status; }

private:
    Status status_;
};
