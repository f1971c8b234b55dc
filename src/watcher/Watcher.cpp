#include "watcher/Watcher.h"

#include "platform/Shared.h"

Watcher& Watcher::shared() { return Shared<Watcher>::get(); }

void Watcher::start() {}
