#pragma once

#include "activity/report/ReportPeriod.h"

#include <QString>
#include <QStringList>

#include <optional>

// The command-line report: "--report PERIOD PATH" writes the activity report
// and exits instead of starting the application.
class ReportCommand {
public:
    struct Request {
        ReportPeriod period;
        QString path;
    };

    // The request the arguments make (the program name first), or none when they
    // start the application: the first "--report" decides; a word after it that is
    // no period name, or a missing path, is a normal start.
    static std::optional<Request> parse(const QStringList& arguments);

    // Writes the report when the arguments ask for one, without a display, and
    // gives the exit status; none when the application should start.
    static std::optional<int> run(int argc, char** argv);
};
