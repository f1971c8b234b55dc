#pragma once

#include <cstdint>
#include <functional>
#include <optional>

class QMenu;

// The floating buttons.
class Bubble {
public:
    // Builds the context menu for a screen (none: the screen is unknown). The
    // caller owns the menu.
    using MenuProvider = std::function<QMenu*(std::optional<uint32_t> displayID)>;

    static Bubble& shared();

    // Set before start().
    void setMenu(MenuProvider provider) { menu_ = std::move(provider); }
    void start();

private:
    MenuProvider menu_;
};
