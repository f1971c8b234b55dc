#pragma once

#include "activity/Activity.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>
#include <vector>

// The JSON form of activity records. Reading is strict: every key but
// "nearestLook" is required, counters must be whole numbers inside the 64-bit
// range (2.0 passes, 2.5 does not) and times finite numbers; other keys are
// ignored. Writing sorts keys and leaves "nearestLook" out when absent.
class ActivityCodec {
public:
    // Pretty-printed array of the days in the given order.
    static QByteArray encode(const std::vector<Activity::Day>& days);
    static QJsonObject toJson(const Activity::Day& day);

    static std::optional<Activity::Day> decodeDay(const QJsonValue& value);
    // An array of day objects; any bad element fails the whole array.
    static std::optional<std::vector<Activity::Day>> decodeDays(const QJsonValue& value);

    static std::optional<std::int64_t> integer(const QJsonValue& value);
    static std::optional<double> number(const QJsonValue& value);
};
