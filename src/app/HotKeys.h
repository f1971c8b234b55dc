#pragma once

#include "app/ShortcutAction.h"

#include <set>

// The registered global shortcuts.
class HotKeys {
public:
    static HotKeys& shared();

    // Makes the registered shortcuts match the stored ones.
    void reload();
    // The actions whose shortcut could not be registered at the last reload.
    const std::set<ShortcutAction>& taken() const { return taken_; }

private:
    std::set<ShortcutAction> taken_;
};
