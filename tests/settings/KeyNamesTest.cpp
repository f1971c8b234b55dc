/*
 * Checks how key codes and modifier bits turn into text: the name shown for a key, the character
 * for a menu, and a whole shortcut written out. The KeyNames calls take no layout argument, yet
 * they see what is set on the FakeWorld's keyboardLayout, so tests that ask for names or
 * characters create a world first and keep it alive. The last test only maps Qt modifier flags to
 * Shortcut bits and needs no world.
 */
#include "settings/KeyNames.h"
#include "support/FakeWorld.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t superMask = Shortcut::control | Shortcut::option | Shortcut::command;

struct NameCase {
    uint32_t keyCode;
    const char* name;
    std::optional<QString> menu;
};

class KeyName : public ::testing::TestWithParam<NameCase> {
protected:
    FakeWorld world;
};

TEST_P(KeyName, NameAndMenuCharacter)
{
    const auto& c = GetParam();
    EXPECT_EQ(KeyNames::name(c.keyCode), QString::fromUtf8(c.name));
    EXPECT_EQ(KeyNames::menuCharacter(c.keyCode), c.menu);
}

// The shown name and the menu character can differ: B is named with a capital while the menu gets
// "b". F13 and F20 have names but no menu character, and a code without a name becomes "Key" plus
// its number.
INSTANTIATE_TEST_SUITE_P(Table, KeyName,
                         ::testing::Values(NameCase{keys::b, "B", QString("b")},
                                           NameCase{10, "1", QString("1")},
                                           NameCase{48, "'", QString("'")},
                                           NameCase{36, "Return", QString(QChar(0x0D))},
                                           NameCase{keys::space, "Space", QString(" ")},
                                           NameCase{keys::backspace, "Backspace", QString(QChar(0x08))},
                                           NameCase{keys::del, "Delete", QString(QChar(0xF728))},
                                           NameCase{keys::escape, "Esc", QString(QChar(0x1B))},
                                           NameCase{keys::left, "Left", QString(QChar(0xF702))},
                                           NameCase{117, "Page Down", QString(QChar(0xF72D))},
                                           NameCase{67, "F1", QString(QChar(0xF704))},
                                           NameCase{96, "F12", QString(QChar(0xF70F))},
                                           NameCase{191, "F13", std::nullopt},
                                           NameCase{198, "F20", std::nullopt},
                                           NameCase{250, "Key 250", std::nullopt},
                                           NameCase{70000, "Key 70000", std::nullopt}));

// Code 200 holds " x\n" and gives "x". Code 201 holds only white space, which counts as no
// character, so its name falls back to the number. Code 70000 gives none even though the layout
// has "z" for it.
TEST(KeyNames, CharacterIsTrimmedAndLargeKeyCodesHaveNone)
{
    FakeWorld world;
    FakeKeyboardLayout& layout = world.keyboardLayout;
    layout.set(200, " x\n");
    layout.set(201, " \t");
    layout.set(70000, "z");
    EXPECT_EQ(KeyNames::character(200), QString("x"));
    EXPECT_EQ(KeyNames::character(201), std::nullopt);
    EXPECT_EQ(KeyNames::character(70000), std::nullopt);
    EXPECT_EQ(KeyNames::name(201), QString("Key 201"));
}

TEST(Shortcut, DisplayNamesModifiersInAFixedOrder)
{
    FakeWorld world;
    struct Case {
        Shortcut shortcut;
        const char* text;
    };
    // The second row combines the same bits in another order and still reads Ctrl, Alt, Shift,
    // Super. With no modifiers there is no leading plus sign.
    for (const auto& c : std::vector<Case>{
             {{keys::b, superMask}, "Ctrl+Alt+Super+B"},
             {{keys::left, Shortcut::command | Shortcut::shift | Shortcut::option | Shortcut::control},
              "Ctrl+Alt+Shift+Super+Left"},
             {{keys::space, Shortcut::option}, "Alt+Space"},
             {{keys::q, Shortcut::shift}, "Shift+Q"},
             {{250, 0}, "Key 250"},
         })
        EXPECT_EQ(c.shortcut.display(), QString(c.text));
}

// Keypad and group switch flags are dropped, so they cannot make an otherwise equal shortcut
// differ.
TEST(Shortcut, ModifiersOfKeepOnlyTheFourModifiers)
{
    EXPECT_EQ(Shortcut::modifiersOf(Qt::ControlModifier | Qt::KeypadModifier), Shortcut::control);
    EXPECT_EQ(Shortcut::modifiersOf(Qt::AltModifier | Qt::GroupSwitchModifier), Shortcut::option);
    EXPECT_EQ(Shortcut::modifiersOf(Qt::ShiftModifier | Qt::MetaModifier), Shortcut::shift | Shortcut::command);
    EXPECT_EQ(Shortcut::modifiersOf(Qt::NoModifier), 0u);
}

} // namespace
