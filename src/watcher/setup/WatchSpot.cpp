/*
 * Converts a spot to and from five stored numbers and tells whether a face lies on it.
 */
#include "watcher/setup/WatchSpot.h"

#include <QLineF>

#include <algorithm>

WatchSpot WatchSpot::fromStored(const Stored& numbers)
{
    return {QRectF(numbers[0], numbers[1], numbers[2], numbers[3]), numbers[4] != 0};
}

WatchSpot::Stored WatchSpot::stored() const
{
    return {box.x(), box.y(), box.width(), box.height(), learned ? 1.0 : 0.0};
}

bool WatchSpot::matches(const QRectF& face) const
{
    // The floor avoids dividing by zero. Widths 0.10 and 0.12 give 1.2, allowing centres 0.048
    // apart.
    const double ratio = face.width() / std::max(box.width(), 0.001);
    if (ratio <= 0.7 || ratio >= 1.43)
        return false;
    return QLineF(face.center(), box.center()).length() <= 0.4 * std::max(face.width(), box.width());
}
