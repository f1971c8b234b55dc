#include "app/Hush.h"

Hush& Hush::shared()
{
    static Hush* hush = new Hush;
    return *hush;
}

// Placeholders until sound and media are controlled.
void Hush::start() {}

void Hush::restore() {}
