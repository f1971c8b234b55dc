#pragma once

#include "activity/report/ReportPeriod.h"

#include <QDate>
#include <QLocale>
#include <QString>

// The activity report as a PDF.
class ActivityReport {
public:
    // Draws the report for the period into a new PDF at `path`, replacing any
    // file there only on success. On failure returns false and sets `error`.
    static bool write(const QString& path, ReportPeriod period, QString* error);
    // Asks the user where to save the report, writes it and opens it. Does
    // nothing while its save dialog is already open.
    static void save(ReportPeriod period);

    // The days from `start` to `end`: "Tuesday 25 February – Monday 3 March
    // 2025", or "Tue 25 Feb – Mon 3 Mar 2025" when short; one day is named once.
    static QString rangeText(QDate start, QDate end, bool shortForm, const QLocale& locale = QLocale());
    // A short text for a number of seconds: "59 s", "59 min", "26 h 00 min".
    static QString duration(double seconds);
    // The file name the save dialog proposes for the days.
    static QString proposedFileName(QDate first, QDate last, const QLocale& locale = QLocale());
};
