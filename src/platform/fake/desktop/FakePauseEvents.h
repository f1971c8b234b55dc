#pragma once

#include "platform/desktop/PauseEvents.h"

// Pause and resume events a test sends.
class FakePauseEvents final : public PauseEvents {
public:
    void send(Source source, bool pausing) { emit event(source, pausing); }
};
