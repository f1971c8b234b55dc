#include "activity/ActivityReport.h"

// Placeholder until the report is drawn.
bool ActivityReport::write(const QString&, ReportPeriod, QString* error)
{
    if (error)
        *error = QStringLiteral("The activity report is not available yet.");
    return false;
}

void ActivityReport::save(ReportPeriod) {}
