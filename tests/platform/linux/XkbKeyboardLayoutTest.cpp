/*
 * Looks up the text that single keys type in named keyboard layouts, as a table of cases run by
 * one parameterised test. The key codes are X11's, which are the kernel's plus 8: the B key is 48
 * there and 56 here.
 */
#include "platform/linux/keys/XkbKeyboardLayout.h"

#include <gtest/gtest.h>

namespace {

struct LayoutCase {
    const char* layouts;
    uint32_t keyCode;
    // Empty when the key has no plain text, as with Return (36), Space (65) or Escape (9).
    std::optional<QString> text;
};

class XkbLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(XkbLayout, TextOfAKey)
{
    const auto& c = GetParam();
    // The names are a comma-separated list in order of preference, and each case builds its own
    // layout object.
    XkbKeyboardLayout layout{QString::fromLatin1(c.layouts)};
    EXPECT_EQ(layout.text(c.keyCode), c.text) << c.layouts << " " << c.keyCode;
}

// A code stands for a position, not a letter: 29 is "y" in the US layout and "z" in the German
// one.
INSTANTIATE_TEST_SUITE_P(Table, XkbLayout,
                         ::testing::Values(LayoutCase{"us", 56, QString("b")}, LayoutCase{"us", 29, QString("y")},
                                           LayoutCase{"de", 29, QString("z")}, LayoutCase{"us", 10, QString("1")},
                                           LayoutCase{"us", 48, QString("'")},
                                           // the first layout that gives a character wins
                                           LayoutCase{"ru,us", 38, QString::fromUtf8("ф")},
                                           // keys that type nothing plain
                                           LayoutCase{"us", 36, std::nullopt}, LayoutCase{"us", 65, std::nullopt},
                                           LayoutCase{"us", 9, std::nullopt}, LayoutCase{"us", 50, std::nullopt},
                                           LayoutCase{"us", 67, std::nullopt}, LayoutCase{"us", 300, std::nullopt},
                                           LayoutCase{"us", 0, std::nullopt}));

} // namespace
