#pragma once

#include "settings/ShortcutAction.h"

#include <cstdint>
#include <map>
#include <set>

class Cover;
class GlobalKeys;
class Prefs;

// The registered global shortcuts: one system-wide grab per action that has a
// shortcut, rebuilt from the stored shortcuts on every reload. Main thread only.
class HotKeys {
public:
    // The application's hot keys, as its composition root built them.
    static HotKeys& shared();

    HotKeys(Prefs& prefs, Cover& cover, GlobalKeys& keys);
    ~HotKeys();

    HotKeys(const HotKeys&) = delete;
    HotKeys& operator=(const HotKeys&) = delete;

    // Makes the registered shortcuts match the stored ones. While suspended
    // nothing is registered.
    void reload();
    // Releases every registered shortcut; `taken` stays as it is.
    void unregisterAll();
    // The actions whose shortcut could not be registered at the last reload.
    const std::set<ShortcutAction>& taken() const { return taken_; }

    // Set while the recorder listens for a new combination.
    bool suspended() const { return suspended_; }
    void setSuspended(bool suspended) { suspended_ = suspended; }

    // Registered hot-key ids and their actions.
    const std::map<uint32_t, ShortcutAction>& actions() const { return actions_; }

    // A registered hot key was pressed: runs its action. False for an id that
    // is not registered, which changes nothing.
    bool handle(uint32_t id);

    // Runs an action through the cover, with the cover's default fade.
    static void perform(ShortcutAction action, Cover& cover);

private:
    Prefs& prefs_;
    Cover& cover_;
    GlobalKeys& keys_;
    bool handlerInstalled_ = false;
    bool suspended_ = false;
    std::map<uint32_t, ShortcutAction> actions_;
    std::set<ShortcutAction> taken_;
};
