/*
 * Turns the stored shortcuts into system-wide grabs and runs the matching cover action when one is
 * pressed. reload() drops the old grabs and requests new ones, filling actions_ with those that
 * succeeded and taken_ with the shortcuts that did not; a press arrives through the handler as an
 * id, which handle() looks up in actions_ before perform() drives the cover.
 */
#include "app/shortcuts/HotKeys.h"

#include "cover/Cover.h"
#include "settings/Prefs.h"
#include "platform/desktop/GlobalKeys.h"
#include "platform/Shared.h"

namespace {

uint32_t globalModifiers(uint32_t mask)
{
    uint32_t modifiers = 0;
    if (mask & Shortcut::shift)
        modifiers |= GlobalKeys::shift;
    if (mask & Shortcut::control)
        modifiers |= GlobalKeys::control;
    if (mask & Shortcut::option)
        modifiers |= GlobalKeys::alt;
    if (mask & Shortcut::command)
        modifiers |= GlobalKeys::super;
    return modifiers;
}

} // namespace

HotKeys& HotKeys::shared() { return Shared<HotKeys>::get(); }

HotKeys::HotKeys(Prefs& prefs, Cover& cover, GlobalKeys& keys) : prefs_(prefs), cover_(cover), keys_(keys) {}

HotKeys::~HotKeys()
{
    unregisterAll();
    // The handler captures this, so an empty one replaces it before the object goes away.
    if (handlerInstalled_)
        keys_.onPressed({});
}

void HotKeys::reload()
{
    if (!handlerInstalled_) {
        keys_.onPressed([this](uint32_t id) { return handle(id); });
        handlerInstalled_ = true;
    }
    unregisterAll();
    taken_.clear();
    if (suspended_)
        return;
    for (ShortcutAction action : ShortcutActionInfo::all) {
        const auto shortcut = prefs_.shortcut(action);
        if (!shortcut)
            continue;
        const uint32_t id = ShortcutActionInfo::hotKeyId(action);
        // A combination without Ctrl, Alt or Super would take a key away from
        // every application's typing; such a shortcut stays unregistered.
        const bool global = (shortcut->modifiers & Shortcut::commandOptionControl) != 0;
        // With Shift alone global is false, so grab() is not even called and the action lands in
        // taken_ like one whose grab failed.
        if (!global || !keys_.grab(id, shortcut->keyCode, globalModifiers(shortcut->modifiers))) {
            taken_.insert(action);
            continue;
        }
        actions_[id] = action;
    }
}

void HotKeys::unregisterAll()
{
    for (const auto& [id, action] : actions_)
        keys_.ungrab(id);
    actions_.clear();
}

bool HotKeys::handle(uint32_t id)
{
    const auto it = actions_.find(id);
    if (it == actions_.end())
        return false;
    perform(it->second, cover_);
    return true;
}

void HotKeys::perform(ShortcutAction action, Cover& cover)
{
    switch (action) {
    // This action follows the blur scope, while this_ below affects just the screen under the
    // pointer and does nothing when there is none.
    case ShortcutAction::toggle: cover.toggle(cover.targets(cover.screenUnderPointer())); return;
    case ShortcutAction::all: cover.toggle(cover.connected()); return;
    case ShortcutAction::this_:
        if (const auto screen = cover.screenUnderPointer())
            cover.toggle({*screen});
        return;
    case ShortcutAction::showAll: cover.hide(); return;
    }
}
