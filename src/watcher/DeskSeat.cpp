/*
 * Reads a stored seat back from JSON as all or nothing: one unusable number rejects the whole
 * array.
 */
#include "watcher/DeskSeat.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

std::optional<DeskSeat> DeskSeat::fromStored(const QJsonValue& stored)
{
    const QJsonArray numbers = stored.toArray();
    if (!stored.isArray() || numbers.size() != 4)
        return std::nullopt;
    double values[4];
    for (int i = 0; i < 4; ++i) {
        if (!numbers[i].isDouble() || !std::isfinite(numbers[i].toDouble()))
            return std::nullopt;
        values[i] = numbers[i].toDouble();
    }
    // Cutting before the range check turns 12.9 into 12 and lets -0.5 through as zero; the upper
    // bound keeps the cast to int defined.
    const double samples = std::trunc(values[3]);
    if (samples < 0 || samples > std::numeric_limits<int>::max())
        return std::nullopt;
    return DeskSeat{values[0], QPointF(values[1], values[2]), int(samples)};
}
