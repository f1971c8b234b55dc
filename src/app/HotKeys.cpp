#include "app/HotKeys.h"

HotKeys& HotKeys::shared()
{
    static HotKeys* hotKeys = new HotKeys;
    return *hotKeys;
}

// Placeholder until global shortcuts are grabbed.
void HotKeys::reload() {}
