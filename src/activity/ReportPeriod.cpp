/*
 * Turns a report period into a first and a last local calendar day, both included. The
 * one-argument days() reads the clock, asks the activity store for its earliest day only when the
 * period is `all`, and passes both to the three-argument overload, which works from its arguments
 * alone. startOf() goes the other way, from a day to the time point the store is queried with.
 */
#include "activity/ReportPeriod.h"

#include "activity/Activity.h"
#include "platform/Clock.h"
#include "platform/Platform.h"

#include <QDateTime>

#include <chrono>

QDate ReportPeriodInfo::today(const Clock& clock)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock.wall().time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
}

ReportDays ReportPeriodInfo::days(ReportPeriod period, QDate today, const std::optional<QString>& earliestKey)
{
    // Whole calendar days, so a daylight-saving change never shifts a boundary.
    switch (period) {
    case ReportPeriod::today: return {today, today};
    case ReportPeriod::yesterday: return {today.addDays(-1), today.addDays(-1)};
    // Both ends count, so six days back makes seven: on 10 March the range is 4 to 10 March.
    case ReportPeriod::week: return {today.addDays(-6), today};
    case ReportPeriod::month: return {today.addDays(-29), today};
    case ReportPeriod::all: {
        const QDate earliest =
            earliestKey ? QDate::fromString(*earliestKey, QStringLiteral("yyyy-MM-dd")) : QDate();
        // A missing or unreadable key gives an invalid date, and a clock set back can put the
        // earliest day after today.
        if (!earliest.isValid() || earliest > today)
            return {today, today};
        return {earliest, today};
    }
    }
    return {today, today};
}

Activity::TimePoint ReportPeriodInfo::startOf(QDate day)
{
    return Activity::TimePoint{std::chrono::milliseconds{day.startOfDay().toMSecsSinceEpoch()}};
}

ReportDays ReportPeriodInfo::days(ReportPeriod period)
{
    const QDate now = today(Platform::clock());
    std::optional<QString> earliest;
    if (period == ReportPeriod::all) {
        // Keys sort as dates; one later than today would not count anyway.
        const auto recorded = Activity::shared().days(Activity::TimePoint::min(), startOf(now));
        if (!recorded.empty())
            earliest = recorded.front().date;
    }
    return days(period, now, earliest);
}
