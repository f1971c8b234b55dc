#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>
#include <chrono>
#include <optional>

class Clock;

// The span of days an activity report covers; stored by case name.
enum class ReportPeriod { today, yesterday, week, month, all };

// The first and last local calendar day of a period, both included.
struct ReportDays {
    QDate first;
    QDate last;
    bool operator==(const ReportDays&) const = default;
};

namespace ReportPeriodInfo {
inline constexpr std::array<ReportPeriod, 5> all{ReportPeriod::today, ReportPeriod::yesterday, ReportPeriod::week,
                                                 ReportPeriod::month, ReportPeriod::all};

inline QString name(ReportPeriod period)
{
    switch (period) {
    case ReportPeriod::today: return QStringLiteral("today");
    case ReportPeriod::yesterday: return QStringLiteral("yesterday");
    case ReportPeriod::week: return QStringLiteral("week");
    case ReportPeriod::month: return QStringLiteral("month");
    case ReportPeriod::all: return QStringLiteral("all");
    }
    return {};
}

// Exact, case-sensitive match of a stored name.
inline std::optional<ReportPeriod> fromName(const QString& name)
{
    for (ReportPeriod period : all)
        if (ReportPeriodInfo::name(period) == name)
            return period;
    return std::nullopt;
}

inline QString title(ReportPeriod period)
{
    switch (period) {
    case ReportPeriod::today: return QStringLiteral("Today");
    case ReportPeriod::yesterday: return QStringLiteral("Yesterday");
    case ReportPeriod::week: return QStringLiteral("Last 7 Days");
    case ReportPeriod::month: return QStringLiteral("Last 30 Days");
    case ReportPeriod::all: return QStringLiteral("Everything Recorded");
    }
    return {};
}

// The local calendar day the clock is on.
QDate today(const Clock& clock);

// The period's days, ending today. `recordedKeys` are the recorded days' keys
// ("yyyy-MM-dd") in ascending order; `all` starts at the first of them that
// reads as a date, unless there is none or it is later than today. A key that
// is no date (hand-edited, say) does not move the period.
ReportDays days(ReportPeriod period, QDate today, const QStringList& recordedKeys);

// The period's days now, from the platform clock and the recorded activity.
ReportDays days(ReportPeriod period);

// The moment a local calendar day begins.
std::chrono::system_clock::time_point startOf(QDate day);
}
