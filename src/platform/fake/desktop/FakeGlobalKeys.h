#pragma once

#include "platform/desktop/GlobalKeys.h"

#include <map>
#include <set>
#include <utility>

// Scripted global keys: grabs are recorded, combinations can be marked as held
// by another application, and presses are simulated.
class FakeGlobalKeys final : public GlobalKeys {
public:
    using Combo = std::pair<uint32_t, uint32_t>; // key code, modifiers

    bool grab(uint32_t id, uint32_t keyCode, uint32_t modifiers) override;
    void ungrab(uint32_t id) override;
    void onPressed(std::function<bool(uint32_t id)> handler) override;

    // Another application holds this combination: grabbing it fails.
    void holdElsewhere(Combo combo) { elsewhere_.insert(combo); }
    // Presses a combination; the handler runs when it is grabbed. Returns
    // whether the handler ran.
    bool press(Combo combo);
    // Delivers an id to the handler as the system would; returns the handler's answer.
    bool deliver(uint32_t id);

    const std::map<uint32_t, Combo>& grabbed() const { return grabbed_; }
    int handlersInstalled() const { return handlersInstalled_; }

private:
    std::map<uint32_t, Combo> grabbed_;
    std::set<Combo> elsewhere_;
    std::function<bool(uint32_t)> handler_;
    int handlersInstalled_ = 0;
};
