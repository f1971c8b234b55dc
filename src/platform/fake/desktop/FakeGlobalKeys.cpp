/*
 * Keeps one combination per id and routes simulated presses to the single installed handler.
 */
#include "platform/fake/desktop/FakeGlobalKeys.h"

bool FakeGlobalKeys::grab(uint32_t id, uint32_t keyCode, uint32_t modifiers)
{
    const Combo combo{keyCode, modifiers};
    if (elsewhere_.count(combo))
        return false;
    for (const auto& [other, held] : grabbed_)
        if (other != id && held == combo)
            return false;
    grabbed_[id] = combo;
    return true;
}

void FakeGlobalKeys::ungrab(uint32_t id) { grabbed_.erase(id); }

void FakeGlobalKeys::onPressed(std::function<bool(uint32_t id)> handler)
{
    handler_ = std::move(handler);
    ++handlersInstalled_;
}

bool FakeGlobalKeys::press(Combo combo)
{
    for (const auto& [id, held] : grabbed_)
        if (held == combo)
            return deliver(id);
    return false;
}

// Bypasses the grabs, so ids that were never grabbed reach the handler too; without a handler the
// answer is false.
bool FakeGlobalKeys::deliver(uint32_t id) { return handler_ && handler_(id); }
