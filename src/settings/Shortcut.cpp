/*
 * Converts Qt's modifier flags into the stored mask, and a stored shortcut into its shown text.
 * Ctrl with Shift gives 0x1000 | 0x200 = 0x1200, which display() shows as "Ctrl+Shift+" and the
 * key's name.
 */
#include "settings/Shortcut.h"

#include "settings/KeyNames.h"

uint32_t Shortcut::modifiersOf(Qt::KeyboardModifiers flags)
{
    uint32_t mask = 0;
    if (flags & Qt::ControlModifier)
        mask |= control;
    if (flags & Qt::AltModifier)
        mask |= option;
    if (flags & Qt::ShiftModifier)
        mask |= shift;
    if (flags & Qt::MetaModifier)
        mask |= command;
    return mask;
}

QString Shortcut::display() const
{
    QString text;
    if (modifiers & control)
        text += QStringLiteral("Ctrl+");
    if (modifiers & option)
        text += QStringLiteral("Alt+");
    if (modifiers & shift)
        text += QStringLiteral("Shift+");
    if (modifiers & command)
        text += QStringLiteral("Super+");
    return text + KeyNames::name(keyCode);
}
