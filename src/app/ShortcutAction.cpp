/*
 * Gives each shortcut action its text name, title and numeric id, and carries it out on a Cover.
 * perform() reads the cover's current state to choose between blurring and showing, so it keeps no
 * state of its own between presses.
 */
#include "app/ShortcutAction.h"

#include "app/Cover.h"

QString ShortcutActionInfo::name(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::toggle: return QStringLiteral("toggle");
    case ShortcutAction::all: return QStringLiteral("all");
    case ShortcutAction::this_: return QStringLiteral("this");
    case ShortcutAction::showAll: return QStringLiteral("showAll");
    }
    return {};
}

std::optional<ShortcutAction> ShortcutActionInfo::fromName(const QString& name)
{
    // Searches through name(), so both directions share one table. The match is exact and
    // case-sensitive, and unknown text gives none.
    for (ShortcutAction action : all)
        if (ShortcutActionInfo::name(action) == name)
            return action;
    return std::nullopt;
}

QString ShortcutActionInfo::title(ShortcutAction action)
{
    switch (action) {
    case ShortcutAction::toggle: return QStringLiteral("Blur or show (Which screens)");
    case ShortcutAction::all: return QStringLiteral("Blur or show all screens");
    case ShortcutAction::this_: return QStringLiteral("Blur or show this screen");
    case ShortcutAction::showAll: return QStringLiteral("Show all screens");
    }
    return {};
}

// Adding one gives the enumerator with value 0 the id 1. Ids follow the enumerator values, so
// reordering the enum changes them.
uint32_t ShortcutActionInfo::hotKeyId(ShortcutAction action) { return static_cast<uint32_t>(action) + 1; }

void ShortcutActionInfo::perform(ShortcutAction action, Cover& cover)
{
    switch (action) {
    case ShortcutAction::toggle: {
        const Cover::IDs targets = cover.targets(cover.screenUnderPointer());
        bool anyBlurred = false;
        for (uint32_t id : targets)
            anyBlurred |= cover.isBlurred(id);
        // One blurred target is enough to show them all: with 1 and 2 targeted and just 2 blurred,
        // the first press shows 2 and the next blurs both.
        if (anyBlurred)
            cover.hide(targets);
        else
            cover.show(targets);
        return;
    }
    case ShortcutAction::all:
        // Looks at the whole blurred set and passes no ids, so the blur scope plays no part here.
        if (cover.blurred().empty())
            cover.show();
        else
            cover.hide();
        return;
    case ShortcutAction::this_: {
        const auto screen = cover.screenUnderPointer();
        // With no screen under the pointer this does nothing, whereas toggle still asks targets()
        // for a set.
        if (!screen)
            return;
        if (cover.isBlurred(*screen))
            cover.hide(Cover::IDs{*screen});
        else
            cover.show(Cover::IDs{*screen});
        return;
    }
    case ShortcutAction::showAll: cover.hide(); return;
    }
}

void ShortcutActionInfo::perform(ShortcutAction action) { perform(action, Cover::shared()); }
