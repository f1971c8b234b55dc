#pragma once

#include "activity/Activity.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// A one-shot change to stored days, read from "activity-correction.json" beside
// the activity file: amounts to take off days, and new longest and nearest
// looks for them.
class ActivityCorrection {
public:
    std::vector<Activity::Day> subtract;
    std::map<QString, double> longestLook;
    std::map<QString, double> nearestLook;

    // Either an object with all of "subtract", "longestLook" and "nearestLook",
    // or a bare array of days (the subtract list, with no new looks).
    static std::optional<ActivityCorrection> decode(const QByteArray& json);

    // Corrects the days present in `days`, in the order of the subtract list;
    // dates that are not stored are skipped, and so are negative new looks.
    void apply(std::map<QString, Activity::Day>& days) const;

    // `stored` less `amounts`: no time or counter goes below zero, and a
    // negative amount takes nothing off (it would add). Hour records pair up by
    // index; a stored hour without a counterpart loses nothing.
    static Activity::Day subtracted(const Activity::Day& stored, const Activity::Day& amounts);
};
