#include "activity/report/ReportPeriod.h"

#include "activity/Activity.h"
#include "platform/timing/Clock.h"
#include "platform/Platform.h"

#include <QDateTime>

#include <chrono>

QDate ReportPeriodInfo::today(const Clock& clock)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(clock.wall().time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).date();
}

namespace {
// The day a key names, when it is a day key exactly as the store writes them.
QDate dayOf(const QString& key)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    const QDate day = QDate::fromString(key, format);
    return day.isValid() && day.toString(format) == key ? day : QDate();
}
}

ReportDays ReportPeriodInfo::days(ReportPeriod period, QDate today, const QStringList& recordedKeys)
{
    // Whole calendar days, so a daylight-saving change never shifts a boundary.
    switch (period) {
    case ReportPeriod::today: return {today, today};
    case ReportPeriod::yesterday: return {today.addDays(-1), today.addDays(-1)};
    case ReportPeriod::week: return {today.addDays(-6), today};
    case ReportPeriod::month: return {today.addDays(-29), today};
    case ReportPeriod::all: {
        QDate earliest;
        for (const QString& key : recordedKeys)
            if ((earliest = dayOf(key)).isValid())
                break;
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
    QStringList keys;
    if (period == ReportPeriod::all) {
        // Keys sort as dates; one later than today would not count anyway.
        for (const Activity::Day& day : Activity::shared().days(Activity::TimePoint::min(), startOf(now)))
            keys << day.date;
    }
    return days(period, now, keys);
}
