#pragma once

#include "activity/ReportPeriod.h"

#include <QString>

// The activity report as a PDF.
class ActivityReport {
public:
    // Draws the report for the period into a new PDF at `path`, replacing any
    // file there only on success. On failure returns false and sets `error`.
    static bool write(const QString& path, ReportPeriod period, QString* error);
    // Asks the user where to save the report, writes it and opens it.
    static void save(ReportPeriod period);
};
