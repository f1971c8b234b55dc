#pragma once

#include "app/buttons/BubbleKey.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class BubblePanel;
class Cover;
class Prefs;
class QMenu;
class QMouseEvent;
class Queue;
class Screens;
struct ScreenInfo;

// The floating buttons: one per screen, or one roaming button, or none, and in
// every case one on each blurred screen so it can be shown again with a click.
// Decides which buttons exist, places them, wires their clicks, drags and menus,
// stores where they were dropped and keeps their look in step with the cover.
// Main thread only.
class Bubble final : public QObject {
    Q_OBJECT
public:
    // Builds the context menu for a screen (none: the screen is unknown). The
    // caller owns the menu.
    using MenuProvider = std::function<QMenu*(std::optional<uint32_t> displayID)>;

    static Bubble& shared();

    Bubble(Prefs& prefs, Cover& cover, Screens& screens, Queue& mainQueue);
    ~Bubble() override;

    // Set before start().
    void setMenu(MenuProvider provider) { menu_ = std::move(provider); }
    // Follows settings, cover and screen changes, and makes the buttons.
    void start();

    // Drops every button and makes the wanted ones anew.
    void rebuild();
    // Makes the buttons match the wanted ones, then refreshes their look.
    void reconcile();
    // Brings every button's blurred look up to date.
    void refreshIcons();
    // A new button for `home` (none: the roaming button) on a screen, placed,
    // wired and shown.
    BubblePanel* add(std::optional<uint32_t> home, const ScreenInfo& screen);
    // A dragged button was dropped: glide it to the nearer side edge of its
    // screen and store its spot.
    void settle(BubblePanel* panel);
    // The screen a button acts on: its home, or for the roaming button the
    // screen under its centre.
    std::optional<uint32_t> screenID(const BubblePanel* panel) const;

    const std::map<BubbleKey, BubblePanel*>& panels() const { return panels_; }
    BubblePanel* panel(const BubbleKey& key) const;

private:
    void prefsChanged(const QString& key);
    void remove(BubblePanel* panel);
    // Whether a click on the button would show screens rather than blur them.
    bool showsBlurred(const BubblePanel* panel) const;
    void click(BubblePanel* panel);
    void openMenu(BubblePanel* panel, QMouseEvent* event);
    void raiseAll();
    std::optional<uint32_t> storedRoamingScreen() const;

    Prefs& prefs_;
    Cover& cover_;
    Screens& screens_;
    Queue& mainQueue_;
    MenuProvider menu_;
    std::map<BubbleKey, BubblePanel*> panels_;
    // Observers that cannot be removed check this before touching the manager.
};
