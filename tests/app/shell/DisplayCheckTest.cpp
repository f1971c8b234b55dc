/*
 * Checks the decision whether the application can start in a given session: no problem, or the
 * message to show. The session is passed in as plain values and the display server is replaced by
 * a callback, so no real display is needed.
 */
#include "app/shell/launch/DisplayCheck.h"

#include <QByteArrayList>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct DisplayCase {
    const char* name;
    DisplayCheck::Session session;
    bool serverAnswers;
    const char* problem; // null: the application starts
};

// Found by GoogleTest through the type's namespace; it makes a failing row print its name and not
// raw bytes.
void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class DisplayCheckTable : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayCheckTable, Decides)
{
    const DisplayCase& c = GetParam();
    QByteArrayList asked;
    const auto problem = DisplayCheck::problem(c.session, [&](const QByteArray& display) {
        asked << display;
        return c.serverAnswers;
    });
    if (c.problem)
        EXPECT_EQ(problem, std::optional<QString>(QString::fromUtf8(c.problem)));
    else
        EXPECT_EQ(problem, std::nullopt);
    // The server may be asked once at most, and rows that start although it does not answer show
    // that its answer does not always count.
    EXPECT_LE(asked.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DisplayCheckTable,
    ::testing::Values(
        DisplayCase{"x11", {"", ":0", ""}, true, nullptr},
        DisplayCase{"nothingSet", {"", "", ""}, false, "Peeklid needs an X11 session: DISPLAY is not set."},
        DisplayCase{"serverGone", {"", ":77", ""}, false, "Peeklid needs an X11 session: cannot open the display :77."},
        DisplayCase{"platformChosen", {"offscreen", "", ""}, false, nullptr},
        DisplayCase{"waylandLeftToQt", {"", "", "wayland-0"}, false, nullptr},
        DisplayCase{"waylandWithXwayland", {"", ":1", "wayland-0"}, false, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
