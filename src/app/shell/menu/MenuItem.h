#pragma once

#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

// What a menu item does when chosen; every action belongs to the AppDelegate.
enum class MenuAction {
    none,
    toggleBlur,
    toggleThisScreen,
    blurAll,
    showAll,
    pickScope,
    toggleWatch,
    toggleWink,
    openCameraTest,
    saveReport,
    toggleButton,
    toggleEveryScreen,
    pickLook,
    openSettings,
    quit,
};

// One entry of the status and floating-button menu as plain data, so the menu
// can be read and checked without a display; AppDelegate turns it into a QMenu.
struct MenuItem {
    // A key shown beside the item: the key's character and Shortcut modifier bits.
    struct Key {
        QString character;
        uint32_t modifiers = 0;
        // As shown in the menu, e.g. "Ctrl+Alt+Super+B".
        QString text() const;
        friend bool operator==(const Key&, const Key&) = default;
    };

    bool separator = false;
    QString title;
    MenuAction action = MenuAction::none;
    // A display ID (uint32_t) or a case name (QString); invalid when none.
    QVariant represented;
    std::optional<Key> key;
    // None: the item carries no check mark at all.
    std::optional<bool> checked;
    bool enabled = true;
    std::vector<MenuItem> submenu;

    static MenuItem separatorItem()
    {
        MenuItem item;
        item.separator = true;
        return item;
    }
};
