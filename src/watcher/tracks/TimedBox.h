#pragma once

#include <QRectF>

// A box seen at a time (seconds of the monotonic clock).
struct TimedBox {
    QRectF box;
    double time = 0;
    bool operator==(const TimedBox&) const = default;
};
