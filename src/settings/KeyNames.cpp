/*
 * Turns an X key code into the text shown for the key and into a menu key equivalent. Two fixed
 * tables, each built on first use, answer for the keys that type nothing readable. Other codes go
 * through character(), which asks the current keyboard layout, so those results follow the layout.
 * name() ends in a numbered text and so always has something to show, while menuCharacter() may
 * return none.
 */
#include "settings/KeyNames.h"

#include "platform/desktop/KeyboardLayout.h"
#include "platform/Platform.h"

namespace {

// X key codes of the keys named below (evdev numbering plus 8).
constexpr uint32_t kReturn = 36, kTab = 23, kSpace = 65, kBackspace = 22, kDelete = 119, kEscape = 9;
constexpr uint32_t kLeft = 113, kRight = 114, kUp = 111, kDown = 116;
constexpr uint32_t kHome = 110, kEnd = 115, kPageUp = 112, kPageDown = 117;
// The position gives the F number, since the codes are not one run: index 9 is 76 (F10), index 10
// jumps to 95 (F11) and index 12 to 191 (F13).
constexpr uint32_t kFunctionKeys[20] = {67, 68, 69, 70, 71, 72, 73, 74, 75, 76,
                                        95, 96, 191, 192, 193, 194, 195, 196, 197, 198};

// The largest key code the layout is asked about.
constexpr uint32_t kLargestKeyCode = 65535;

} // namespace

const std::map<uint32_t, QString>& KeyNames::special()
{
    static const std::map<uint32_t, QString> names = [] {
        std::map<uint32_t, QString> n{
            {kReturn, QStringLiteral("Return")},  {kTab, QStringLiteral("Tab")},
            {kSpace, QStringLiteral("Space")},    {kBackspace, QStringLiteral("Backspace")},
            {kDelete, QStringLiteral("Delete")},  {kEscape, QStringLiteral("Esc")},
            {kLeft, QStringLiteral("Left")},      {kRight, QStringLiteral("Right")},
            {kUp, QStringLiteral("Up")},          {kDown, QStringLiteral("Down")},
            {kHome, QStringLiteral("Home")},      {kEnd, QStringLiteral("End")},
            {kPageUp, QStringLiteral("Page Up")}, {kPageDown, QStringLiteral("Page Down")},
        };
        for (int i = 0; i < 20; ++i)
            n[kFunctionKeys[i]] = QStringLiteral("F") + QString::number(i + 1);
        return n;
    }();
    return names;
}

const std::map<uint32_t, QChar>& KeyNames::menuSpecial()
{
    // The function keys take consecutive characters from 0xF704, so F1 gives 0xF704 and F12 gives
    // 0xF70F.
    static const std::map<uint32_t, QChar> characters = [] {
        std::map<uint32_t, QChar> c{
            {kLeft, QChar(0xF702)},     {kRight, QChar(0xF703)},    {kUp, QChar(0xF700)},
            {kDown, QChar(0xF701)},     {kHome, QChar(0xF729)},     {kEnd, QChar(0xF72B)},
            {kPageUp, QChar(0xF72C)},   {kPageDown, QChar(0xF72D)}, {kDelete, QChar(0xF728)},
            {kReturn, QChar(0x000D)},   {kTab, QChar(0x0009)},      {kSpace, QChar(0x0020)},
            {kBackspace, QChar(0x0008)}, {kEscape, QChar(0x001B)},
        };
        // F1 to F12; F13 and above have none.
        for (int i = 0; i < 12; ++i)
            c[kFunctionKeys[i]] = QChar(0xF704 + i);
        return c;
    }();
    return characters;
}

QString KeyNames::name(uint32_t keyCode)
{
    // The table must come first: the space bar types only white space, which character() trims
    // away and reports as none.
    if (const auto it = special().find(keyCode); it != special().end())
        return it->second;
    if (auto text = character(keyCode))
        return text->toUpper();
    return QStringLiteral("Key ") + QString::number(keyCode);
}

std::optional<QString> KeyNames::menuCharacter(uint32_t keyCode)
{
    if (const auto it = menuSpecial().find(keyCode); it != menuSpecial().end())
        return QString(it->second);
    if (auto text = character(keyCode))
        return text->toLower();
    return std::nullopt;
}

std::optional<QString> KeyNames::character(uint32_t keyCode)
{
    // Refused before the layout is asked, so name(70000) ends up as "Key 70000".
    if (keyCode > kLargestKeyCode)
        return std::nullopt;
    auto text = Platform::keyboardLayout().text(keyCode);
    if (!text)
        return std::nullopt;
    // Text that is only white space counts as no text, which sends the callers to their fallback.
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}
