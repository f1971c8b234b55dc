/*
 * Keeps the floating buttons equal to the set that BubblePlan wants for the current settings,
 * screens and blurred set. Signals lead to rebuild(), reconcile() or refreshIcons(), each of which
 * ends with the looks brought up to date. A click changes just the cover, whose changed signal
 * leads back to reconcile(), so a button's look follows the cover and not the click. panels_ holds
 * the live buttons; a removed one leaves the map at once but is destroyed later.
 */
#include "app/buttons/Bubble.h"

#include "app/buttons/BubblePanel.h"
#include "app/buttons/BubblePlan.h"
#include "app/buttons/BubbleView.h"
#include "cover/Cover.h"
#include "settings/Prefs.h"
#include "platform/files/Defaults.h"
#include "platform/Shared.h"
#include "platform/screens/Screens.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace {
// Where the roaming button was dropped. Buttons with a home screen store their spot through
// Prefs::setButtonSpot() instead.
const QString displayKey = QStringLiteral("buttonDisplay");
const QString sideKey = QStringLiteral("buttonSide");
const QString downKey = QStringLiteral("buttonDown");
}

Bubble& Bubble::shared() { return Shared<Bubble>::get(); }

// The default provider returns an empty menu, which openMenu() deletes without showing.
Bubble::Bubble(Prefs& prefs, Cover& cover, Screens& screens, Queue& mainQueue)
    : prefs_(prefs), cover_(cover), screens_(screens), mainQueue_(mainQueue),
      menu_([](std::optional<uint32_t>) { return new QMenu; })
{
}

Bubble::~Bubble()
{
    // Deletes directly, because deleteLater() would depend on an event loop that may no longer run
    // at teardown.
    for (auto& [key, panel] : panels_)
        delete panel;
}

void Bubble::start()
{
    // Connected before the first rebuild(), so changes from then on are followed. With this as the
    // receiver or context, Qt drops the connections when the manager is destroyed.
    connect(&prefs_, &Prefs::changed, this, &Bubble::prefsChanged);
    connect(&cover_, &Cover::changed, this, &Bubble::reconcile);
    connect(&screens_, &Screens::changed, this, &Bubble::rebuild);
    // The covers go to the top whenever they are fitted, dressed or shown; the
    // buttons belong above them.
    connect(&cover_, &Cover::stacked, this, &Bubble::raiseAll);
    connect(&cover_, &Cover::compositingChanged, this, [this] {
        for (auto& [key, panel] : panels_)
            panel->setCompositing(cover_.compositing());
    });
    rebuild();
}

void Bubble::prefsChanged(const QString& key)
{
    // These either change which buttons are wanted or are handed to the panel when add()
    // constructs it, so existing buttons cannot simply be updated. The keys settle() writes for
    // the roaming button are in neither list, so storing a drop does not remake the button.
    static const QStringList remake{QStringLiteral("buttonOn"), QStringLiteral("buttonEveryScreen"),
                                    QStringLiteral("buttonSize"), QStringLiteral("idleOpacity"),
                                    QStringLiteral("animations")};
    // These change which screens a button acts on, not which buttons exist, so new looks are
    // enough.
    static const QStringList retarget{QStringLiteral("blurScope"), QStringLiteral("chosenScreens")};
    if (remake.contains(key))
        rebuild();
    else if (retarget.contains(key))
        refreshIcons();
}

BubblePanel* Bubble::panel(const BubbleKey& key) const
{
    const auto it = panels_.find(key);
    return it == panels_.end() ? nullptr : it->second;
}

void Bubble::remove(BubblePanel* panel)
{
    // Hidden right away, since the deletion waits for the event loop.
    panel->orderOut();
    // Later: the button may be inside its own click right now.
    panel->deleteLater();
}

void Bubble::rebuild()
{
    for (auto& [key, panel] : panels_)
        remove(panel);
    // Must be empty before reconcile(), which would otherwise keep the removed panels as wanted
    // ones. It also means no roaming button is left to locate, so the plan gets just the stored
    // screen.
    panels_.clear();
    reconcile();
}

std::optional<uint32_t> Bubble::storedRoamingScreen() const
{
    const auto stored = prefs_.defaults().object(displayKey);
    // A missing or non-numeric value counts as no stored screen.
    if (!stored || !stored->isDouble())
        return std::nullopt;
    return Prefs::toUInt32(stored->toDouble());
}

void Bubble::reconcile()
{
    const auto screens = screens_.list();
    // The roaming button's present screen, if it has one, goes to the plan along with the stored
    // screen.
    std::optional<uint32_t> roamingAt;
    if (auto* roaming = panel(BubbleKey::roaming()))
        roamingAt = screenID(roaming);
    const auto roamingScreen = BubblePlan::roamingScreen(screens, roamingAt, storedRoamingScreen());
    const auto wanted = BubblePlan::wanted(prefs_.buttonOn(), prefs_.buttonEveryScreen(), screens, cover_.blurred(),
                                           roamingScreen);

    // Buttons no longer wanted go first. Those still wanted are left untouched, so they keep their
    // position and any drag in progress.
    for (auto it = panels_.begin(); it != panels_.end();) {
        if (wanted.count(it->first)) {
            ++it;
            continue;
        }
        remove(it->second);
        it = panels_.erase(it);
    }
    for (const BubbleKey& key : wanted) {
        if (panels_.count(key))
            continue;
        const ScreenInfo* on = nullptr;
        // A screen's button looks for its own screen, the roaming button for the one the plan
        // picked.
        for (const auto& screen : screens)
            if (screen.displayID == (key.screen ? key.screen : roamingScreen)) {
                on = &screen;
                break;
            }
        // The roaming button can stand on any screen, so it falls back to the first. A screen's
        // own button is not made when its screen is not listed.
        if (!on && key.isRoaming() && !screens.empty())
            on = &screens.front();
        if (on)
            panels_[key] = add(key.screen, *on);
    }
    refreshIcons();
}

bool Bubble::showsBlurred(const BubblePanel* panel) const
{
    // The same test as in click(), so the look tells what a click will do.
    for (uint32_t id : cover_.targets(screenID(panel)))
        if (cover_.isBlurred(id))
            return true;
    return false;
}

void Bubble::refreshIcons()
{
    for (auto& [key, panel] : panels_) {
        BubbleView* view = panel->button();
        const bool blurred = showsBlurred(panel);
        // Runs after every cover change, so an unchanged button is skipped and not woken or rested
        // again.
        if (blurred == view->blurred())
            continue;
        view->setBlurred(blurred);
        if (blurred)
            view->wake();
        else
            view->rest();
    }
}

BubblePanel* Bubble::add(std::optional<uint32_t> home, const ScreenInfo& screen)
{
    const double d = BubblePlan::diameter(prefs_.buttonSize());
    // The stored opacity is a percentage: 40 becomes 0.4.
    auto* panel = new BubblePanel(d, prefs_.idleOpacity() / 100.0, prefs_.animations(), cover_.compositing(), mainQueue_);
    panel->setHome(home);

    BubbleView* view = panel->button();
    // Both pointers turn null when their object is destroyed, so a callback that outlives the
    // manager or the panel does nothing.
    const QPointer<Bubble> manager(this);
    const QPointer<BubblePanel> weakPanel(panel);
    view->onClick = [manager, weakPanel] {
        if (manager && weakPanel)
            manager->click(weakPanel);
    };
    view->onMenu = [manager, weakPanel](QMouseEvent* event, BubbleView*) {
        if (manager && weakPanel)
            manager->openMenu(weakPanel, event);
    };
    view->onMoved = [manager, weakPanel] {
        if (manager && weakPanel)
            manager->settle(weakPanel);
    };

    const auto [side, down] = home ? prefs_.buttonSpot(*home) : std::pair{prefs_.buttonSide(), prefs_.buttonDown()};
    panel->moveTo(BubblePlan::place(screen, d, side, down).toPoint(), false);

    // The look is set before orderFront(), so the button does not first appear with the wrong one.
    // The screen is known from the arguments and need not be worked out from the panel's position.
    for (uint32_t id : cover_.targets(home ? home : screen.displayID))
        if (cover_.isBlurred(id)) {
            view->setBlurred(true);
            view->wake();
            break;
        }
    panel->orderFront();
    return panel;
}

void Bubble::click(BubblePanel* panel)
{
    const Cover::IDs targets = cover_.targets(screenID(panel));
    bool anyBlurred = false;
    for (uint32_t id : targets)
        anyBlurred |= cover_.isBlurred(id);
    // With several targets, one blurred screen makes the click show them; they are blurred when
    // none is.
    if (anyBlurred)
        cover_.hide(targets);
    else
        cover_.show(targets);
}

void Bubble::openMenu(BubblePanel* panel, QMouseEvent* event)
{
    // The menu belongs to this function from here on: an empty one is deleted at once, and a shown
    // one deletes itself after closing.
    QMenu* menu = menu_ ? menu_(screenID(panel)) : nullptr;
    if (!menu)
        return;
    if (menu->isEmpty()) {
        delete menu;
        return;
    }
    // popup() returns while the menu is still open, so it cannot be deleted here. Deferring the
    // deletion also lets a chosen action run, as aboutToHide comes before the menu has finished
    // with the click.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    menu->popup(event->globalPosition().toPoint());
}

void Bubble::settle(BubblePanel* panel)
{
    const auto screens = screens_.list();
    const auto drop = BubblePlan::drop(screens, panel->home(), panel->frame());
    // Without a drop result the button stays where it was released and nothing is stored.
    if (!drop)
        return;
    panel->moveTo(drop->origin.toPoint(), prefs_.animations());
    if (const auto home = panel->home()) {
        prefs_.setButtonSpot(*home, drop->side, drop->down);
    } else {
        Defaults& defaults = prefs_.defaults();
        // A screen without an id clears the stored one, so a later rebuild does not send the
        // button back to an earlier screen.
        if (const auto id = screens[drop->screen].displayID)
            defaults.set(displayKey, static_cast<qint64>(*id));
        else
            defaults.remove(displayKey);
        defaults.set(sideKey, drop->side);
        defaults.set(downKey, drop->down);
        // It may now stand on a blurred screen whose own button is no longer
        // needed, or have left one.
        reconcile();
    }
    // Needed for a button with a home, which skips reconcile() above.
    refreshIcons();
}

std::optional<uint32_t> Bubble::screenID(const BubblePanel* panel) const
{
    // A home wins wherever the panel stands, even in the middle of a drag. The roaming button's
    // answer changes as it moves, and may be none if its centre is on no screen.
    if (panel->home())
        return panel->home();
    return screens_.screenAt(panel->frame().center());
}

void Bubble::raiseAll()
{
    for (auto& [key, panel] : panels_)
        if (panel->isVisible())
            panel->raise();
}
