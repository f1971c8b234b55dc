#include "app/Bubble.h"

Bubble& Bubble::shared()
{
    static Bubble* bubble = new Bubble;
    return *bubble;
}

// Placeholder until the floating buttons are shown.
void Bubble::start() {}
