#include "watcher/Watcher.h"

Watcher& Watcher::shared()
{
    static Watcher* watcher = new Watcher;
    return *watcher;
}

void Watcher::start() {}
