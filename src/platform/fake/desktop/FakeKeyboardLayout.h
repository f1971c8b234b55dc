/*
 * Looks key texts up in a map that can be filled at construction or key by key, where setting a
 * key again replaces its text.
 */
#pragma once

#include "platform/desktop/KeyboardLayout.h"

#include <map>

// A scripted layout: key code to text.
class FakeKeyboardLayout final : public KeyboardLayout {
public:
    FakeKeyboardLayout() = default;
    explicit FakeKeyboardLayout(std::map<uint32_t, QString> texts) : texts_(std::move(texts)) {}

    std::optional<QString> text(uint32_t keyCode) const override
    {
        const auto it = texts_.find(keyCode);
        // A missing key gives no value, while a key set to an empty text gives that empty text.
        if (it == texts_.end())
            return std::nullopt;
        return it->second;
    }

    void set(uint32_t keyCode, QString text) { texts_[keyCode] = std::move(text); }

private:
    std::map<uint32_t, QString> texts_;
};
