#include "app/shell/menu/MenuItem.h"

#include "settings/Shortcut.h"

QString MenuItem::Key::text() const
{
    // The order of the modifiers as menus everywhere list them.
    QString text;
    if (modifiers & Shortcut::control)
        text += QLatin1String("Ctrl+");
    if (modifiers & Shortcut::option)
        text += QLatin1String("Alt+");
    if (modifiers & Shortcut::shift)
        text += QLatin1String("Shift+");
    if (modifiers & Shortcut::command)
        text += QLatin1String("Super+");
    return text + character.toUpper();
}
