/*
 * Formats date ranges, durations and a proposed PDF file name as text, with dates following the
 * given locale and the unit names fixed.
 */
#include "activity/ActivityReport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

QString ActivityReport::rangeText(QDate start, QDate end, bool shortForm, const QLocale& locale)
{
    const QString endFormat = shortForm ? QStringLiteral("ddd d MMM yyyy") : QStringLiteral("dddd d MMMM yyyy");
    if (start == end)
        return locale.toString(start, endFormat);
    // The start leaves out its year, as in "Mon 3 Mar – Sun 9 Mar 2025".
    const QString startFormat = shortForm ? QStringLiteral("ddd d MMM") : QStringLiteral("dddd d MMMM");
    return locale.toString(start, startFormat) + QStringLiteral(" – ") + locale.toString(end, endFormat);
}

QString ActivityReport::duration(double seconds)
{
    // Rounded half away from zero; values no clock could reach are held at a
    // bound rather than overflowing.
    constexpr double bound = 1e15;
    // NaN is replaced first, since clamping would let it through to the integer cast, where it is
    // undefined.
    const double rounded = std::isnan(seconds) ? 0.0 : std::clamp(std::round(seconds), -bound, bound);
    const auto s = static_cast<std::int64_t>(rounded);
    // The unit is chosen after rounding, so 59.5 reads "1 min". Larger units drop the remainder:
    // 3725 gives "1 h 02 min".
    if (s <= 59)
        return QStringLiteral("%1 s").arg(s);
    if (s < 3600)
        return QStringLiteral("%1 min").arg(s / 60);
    return QStringLiteral("%1 h %2 min").arg(s / 3600).arg((s % 3600) / 60, 2, 10, QLatin1Char('0'));
}

QString ActivityReport::proposedFileName(QDate first, QDate last, const QLocale& locale)
{
    return QStringLiteral("Peeklid Report – ") + rangeText(first, last, true, locale) + QStringLiteral(".pdf");
}

// Placeholder until the report is drawn.
bool ActivityReport::write(const QString&, ReportPeriod, QString* error)
{
    if (error)
        *error = QStringLiteral("The activity report is not available yet.");
    return false;
}

void ActivityReport::save(ReportPeriod) {}
