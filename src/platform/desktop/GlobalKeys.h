#pragma once

#include <cstdint>
#include <functional>

// System-wide key combinations: a grabbed combination fires while any
// application is in front. Main thread only.
class GlobalKeys {
public:
    // Modifier keys of a combination, as a mask.
    enum Modifier : uint32_t { shift = 1, control = 2, alt = 4, super = 8 };

    virtual ~GlobalKeys() = default;

    // Grabs `keyCode` with exactly `modifiers` held (lock keys do not matter)
    // under `id`. False when the system refuses it, typically because another
    // application holds the combination; nothing stays grabbed then.
    virtual bool grab(uint32_t id, uint32_t keyCode, uint32_t modifiers) = 0;
    // Releases what `id` grabbed; an unknown id is ignored.
    virtual void ungrab(uint32_t id) = 0;
    // The one handler, called on the main thread once per press of a grabbed
    // combination (a held key fires once until it is released). It returns
    // whether it knew the id.
    virtual void onPressed(std::function<bool(uint32_t id)> handler) = 0;
};
