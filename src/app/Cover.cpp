/*
 * Keeps the set of blurred screens in step with the connected ones. Screen changes and show() both
 * go through syncScreens(), which updates known_ and drops departed screens from blurred_, while
 * hide() works on blurred_ alone. targets() changes nothing: it turns the blur scope into ids that
 * callers pass to show() or hide().
 */
#include "app/Cover.h"

#include "app/Prefs.h"
#include "platform/NotificationCenter.h"
#include "platform/Platform.h"
#include "platform/Screens.h"

#include <algorithm>
#include <iterator>

Cover& Cover::shared()
{
    // Not deleted, so the callback that start() registers with a captured this stays valid until
    // the process ends.
    static Cover* cover = new Cover(Prefs::shared(), Platform::screens(), Platform::notifications());
    return *cover;
}

Cover::Cover(Prefs& prefs, Screens& screens, NotificationCenter& notifications)
    : prefs_(prefs), screens_(screens), notifications_(notifications)
{
}

void Cover::start()
{
    syncScreens();
    screens_.onChange([this] { syncScreens(); });
}

Cover::IDs Cover::connected() const { return screens_.connectedIDs(); }

std::optional<uint32_t> Cover::screenUnderPointer() const { return screens_.screenUnderPointer(); }

void Cover::syncScreens()
{
    // Read before known_ grows. With 1 and 2 both blurred, a newly connected 3 is blurred too
    // under BlurScope::all; with just 1 blurred, 3 stays shown. The empty test keeps the first
    // sync from counting as fully blurred.
    const bool everything = !blurred_.empty() && blurred_ == known_;
    IDs present;
    for (const auto& screen : screens_.list()) {
        if (!screen.displayID)
            continue;
        const uint32_t id = *screen.displayID;
        present.insert(id);
        const bool isNew = known_.insert(id).second;
        if (everything && isNew && prefs_.blurScope() == BlurScope::all)
            blurred_.insert(id);
    }
    bool lostBlurred = false;
    for (auto it = known_.begin(); it != known_.end();) {
        if (present.count(*it)) {
            ++it;
            continue;
        }
        lostBlurred |= blurred_.erase(*it) > 0;
        it = known_.erase(it);
    }
    // Losing a screen that was not blurred leaves the blurred set as it was, so it posts nothing.
    if (lostBlurred)
        postChanged();
}

void Cover::show(std::optional<IDs> ids, std::optional<double> /*fade*/)
{
    syncScreens();
    const IDs now = connected();
    const IDs& wanted = ids ? *ids : now;
    IDs newly;
    for (uint32_t id : wanted)
        if (now.count(id) && !blurred_.count(id))
            newly.insert(id);
    if (newly.empty())
        return;
    blurred_.insert(newly.begin(), newly.end());
    postChanged();
}

void Cover::hide(std::optional<IDs> ids, std::optional<double> /*fade*/)
{
    const IDs wanted = ids ? *ids : blurred_;
    IDs toHide;
    for (uint32_t id : wanted)
        if (blurred_.count(id))
            toHide.insert(id);
    // Ids that are not blurred were filtered out above, so a repeated hide posts nothing.
    if (toHide.empty())
        return;
    for (uint32_t id : toHide)
        blurred_.erase(id);
    postChanged();
}

Cover::IDs Cover::targets(std::optional<uint32_t> screen) const
{
    const IDs all = connected();
    switch (prefs_.blurScope()) {
    case BlurScope::all: return all;
    case BlurScope::own:
        // An unknown or disconnected screen falls through to every connected one.
        if (screen && all.count(*screen))
            return {*screen};
        return all;
    case BlurScope::chosen: {
        IDs chosen;
        for (uint32_t id : prefs_.chosenScreens())
            if (all.count(id))
                chosen.insert(id);
        // Chosen screens may be unplugged: with 1 and 2 connected, a choice of 2 and 5 gives 2,
        // and a choice of 5 alone gives both.
        return chosen.empty() ? all : chosen;
    }
    }
    return all;
}

void Cover::postChanged() { notifications_.post(QString::fromLatin1(changedNotification), this); }
