/*
 * Feeds argument lists to ReportCommand::parse, with a program name put in front of each, and
 * checks whether a report request comes back. A row without a period expects no request; for the
 * others the period and the absolute path must match too.
 */
#include "app/shell/commands/ReportCommand.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    QStringList arguments;
    std::optional<ReportPeriod> period; // none: the application starts
    QString path;
};

class ReportCommandParse : public ::testing::TestWithParam<Case> {};

TEST_P(ReportCommandParse, Table)
{
    const auto& c = GetParam();
    const auto request = ReportCommand::parse(QStringList{"peeklid"} + c.arguments);
    // Stops the row on a mismatch, so the dereference of c.period below is reached only when it
    // holds a value.
    ASSERT_EQ(request.has_value(), c.period.has_value());
    if (request) {
        EXPECT_EQ(request->period, *c.period);
        EXPECT_EQ(request->path, c.path);
    }
}

// Read once at program start, while parse resolves paths later, so the working folder must stay
// the same in between.
const QString here = QDir::currentPath();

// In firstReportDecides "-v" is skipped, "week" and "a.pdf" are taken, and the second --report
// changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, ReportCommandParse,
    ::testing::Values(Case{"none", {}, std::nullopt, {}},
                      Case{"relativePath", {"--report", "today", "out.pdf"}, ReportPeriod::today, here + "/out.pdf"},
                      Case{"absolutePath", {"--report", "all", "/tmp/r.pdf"}, ReportPeriod::all, "/tmp/r.pdf"},
                      Case{"firstReportDecides", {"-v", "--report", "week", "a.pdf", "--report", "month", "b.pdf"},
                           ReportPeriod::week, here + "/a.pdf"},
                      Case{"periodOnly", {"--report", "today"}, std::nullopt, {}},
                      Case{"unknownPeriod", {"--report", "fortnight", "out.pdf"}, std::nullopt, {}},
                      Case{"caseMatters", {"--report", "Today", "out.pdf"}, std::nullopt, {}},
                      Case{"exactOption", {"--reports", "today", "out.pdf"}, std::nullopt, {}},
                      // The path is a path even when it looks like a URL.
                      Case{"urlLikePath", {"--report", "month", "file:x.pdf"}, ReportPeriod::month, here + "/file:x.pdf"},
                      Case{"peeklidUrl", {"peeklid://blur"}, std::nullopt, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
