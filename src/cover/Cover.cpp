/*
 * Keeps blurred_, the set of screens meant to be covered, and stacks_, the cover windows per
 * screen, in step with the connected screens. show() and hide() change blurred_ first and then
 * fade the surfaces through fade_, so the set tells the goal and not what is visible mid-fade;
 * strip() follows once a hide has finished. syncScreens() creates, refits and drops stacks as
 * screens change, and restyle() dresses the blurred ones again when the look changes.
 */
#include "cover/Cover.h"

#include "cover/CoverFade.h"
#include "settings/Prefs.h"
#include "cover/ScreenBlur.h"
#include "platform/screens/CoverBackend.h"
#include "platform/Shared.h"
#include "platform/timing/Queue.h"
#include "platform/screens/Screens.h"

#include <QPointer>

#include <cmath>

Cover& Cover::shared() { return Shared<Cover>::get(); }

Cover::Cover(Prefs& prefs, Screens& screens, CoverBackend& backend, Clock& clock, Queue& mainQueue)
    : prefs_(prefs), screens_(screens), backend_(backend),
      mainQueue_(mainQueue), fade_(std::make_unique<CoverFade>(clock, mainQueue))
{
}

Cover::~Cover() = default;

void Cover::start()
{
    if (started_)
        return;
    started_ = true;
    syncScreens();
    connect(&screens_, &Screens::changed, this, &Cover::syncScreens);
    connect(&prefs_, &Prefs::changed, this, [this](const QString& key) {
        if (key == QLatin1String("strength") || key == QLatin1String("style"))
            restyle();
    });
    connect(&backend_, &CoverBackend::reduceTransparencyChanged, this, &Cover::restyle);
    connect(&backend_, &CoverBackend::compositingChanged, this, [this] {
        // The compositor's blur came or went: blurred screens take what is there now.
        restyle();
        emit compositingChanged();
    });
    // A job may run after the cover is gone or a screen has left, so it carries a guarded pointer
    // and an id instead of a reference to the stack.
    QPointer<Cover> guard(this);
    for (const auto& [id, stack] : stacks_)
        mainQueue_.async([guard, id] {
            if (guard)
                guard->prepare(id, 0);
        });
}

void Cover::prepare(uint32_t id, size_t step)
{
    // One step per job: the event loop runs in between, so start-up stays
    // responsive while the buffers are made.
    auto it = stacks_.find(id);
    // The chain ends when the stack is gone, the screen has been blurred meanwhile or prepare()
    // returns false; otherwise step 0 queues step 1, and so on.
    if (it == stacks_.end() || blurred_.count(id) || !it->second->prepare(step))
        return;
    QPointer<Cover> guard(this);
    mainQueue_.async([guard, id, step] {
        if (guard)
            guard->prepare(id, step + 1);
    });
}

Cover::IDs Cover::connected() const { return screens_.connectedIDs(); }

std::optional<uint32_t> Cover::screenUnderPointer() const { return screens_.screenUnderPointer(); }

bool Cover::compositing() const { return backend_.compositing(); }

void Cover::syncScreens()
{
    IDs before;
    for (const auto& [id, stack] : stacks_)
        before.insert(id);
    // Taken before the stacks change: with stacks 1 and 2 both blurred, a joining screen 3 finds
    // this true; with just 1 blurred it is false. The empty set is excluded, or a first sync,
    // where both sets are empty, would count as everything blurred.
    const bool everything = !blurred_.empty() && blurred_ == before;

    IDs present;
    for (const auto& screen : screens_.list()) {
        if (!screen.displayID)
            continue;
        const uint32_t id = *screen.displayID;
        present.insert(id);
        auto& stack = stacks_[id];
        const bool isNew = !stack;
        if (isNew)
            stack = std::make_unique<ScreenBlur>(backend_, prefs_);
        stack->cover(screen.frame.toAlignedRect());
        // A screen joining while everything is blurred under the "all" scope is
        // blurred at once; nobody is told, as the set of blurred screens the
        // user sees has not changed in spirit.
        if (everything && isNew && prefs_.blurScope() == BlurScope::all)
            blurred_.insert(id);
        if (blurred_.count(id)) {
            dress(*stack);
            for (CoverWindow* window : stack->inUse())
                fade_->set(window->surface(), 1);
        }
    }

    bool lostBlurred = false;
    for (auto it = stacks_.begin(); it != stacks_.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        // Forgotten first, as erasing the stack below ends the windows whose surfaces a running
        // fade may still hold.
        for (const auto& window : it->second->windows())
            fade_->forget(window->surface());
        it->second->orderOut();
        // The erase has to run for each lost screen; a short-circuit || would skip it after the
        // first hit and leave a stale id in blurred_.
        lostBlurred |= blurred_.erase(it->first) > 0;
        it = stacks_.erase(it);
    }
    if (!present.empty())
        emit stacked();
    if (lostBlurred)
        emit changed();
}

void Cover::dress(ScreenBlur& stack)
{
    stack.dress();
    // Spare layers were just turned off; a fade still running must not bring them back.
    for (size_t i = size_t(stack.used()); i < stack.windows().size(); ++i)
        fade_->forget(stack.windows()[i]->surface());
}

bool Cover::animated(double seconds) const
{
    // Without a compositor, opacity has no effect: changes are immediate.
    return prefs_.animations() && backend_.compositing() && std::isfinite(seconds) && seconds > 0;
}

void Cover::show(std::optional<IDs> ids, std::optional<double> fade)
{
    syncScreens();
    const IDs now = connected();
    const IDs& wanted = ids ? *ids : now;
    // Of wanted 1, 2 and 9, with 1 and 2 connected and 1 blurred, just 2 remains. With nothing
    // left the call ends without a fade or a signal of its own.
    IDs newly;
    for (uint32_t id : wanted)
        if (now.count(id) && !blurred_.count(id))
            newly.insert(id);
    if (newly.empty())
        return;
    // Marked before the fade starts, so if an earlier hide finishes late, strip() finds the id
    // here and leaves the new cover alone.
    blurred_.insert(newly.begin(), newly.end());

    // Dress every stack before any becomes visible: a frosted picture of a
    // screen must not show another screen's cover.
    std::vector<CoverSurface*> windows;
    for (uint32_t id : newly) {
        auto it = stacks_.find(id);
        if (it == stacks_.end())
            continue;
        dress(*it->second);
        for (CoverWindow* window : it->second->inUse())
            windows.push_back(&window->surface());
    }
    const double seconds = fade.value_or(defaultFade);
    if (animated(seconds)) {
        fade_->run(windows, 1, seconds, CoverFade::Curve::easeOut);
    } else {
        for (CoverSurface* window : windows)
            fade_->set(*window, 1);
    }
    emit stacked();
    emit changed();
}

void Cover::hide(std::optional<IDs> ids, std::optional<double> fade)
{
    const IDs wanted = ids ? *ids : blurred_;
    IDs toHide;
    for (uint32_t id : wanted)
        if (blurred_.count(id))
            toHide.insert(id);
    if (toHide.empty())
        return;
    // Erased before the fade, so a toggle during it sees the screen as shown and blurs it again.
    for (uint32_t id : toHide)
        blurred_.erase(id);

    std::vector<CoverSurface*> windows;
    for (uint32_t id : toHide)
        if (auto it = stacks_.find(id); it != stacks_.end())
            for (const auto& window : it->second->windows())
                windows.push_back(&window->surface());
    const double seconds = fade.value_or(defaultFade);
    if (animated(seconds)) {
        QPointer<Cover> guard(this);
        fade_->run(windows, 0, seconds, CoverFade::Curve::easeIn, [guard, toHide] {
            if (guard)
                guard->strip(toHide);
        });
    } else {
        for (CoverSurface* window : windows)
            fade_->set(*window, 0);
        strip(toHide);
    }
    emit changed();
}

void Cover::strip(const IDs& ids)
{
    for (uint32_t id : ids) {
        // Blurred anew while the fade ran, or gone.
        if (blurred_.count(id))
            continue;
        if (auto it = stacks_.find(id); it != stacks_.end())
            it->second->strip();
    }
}

void Cover::restyle()
{
    bool dressed = false;
    // Shown screens are skipped, as show() dresses them before they appear. The blurred ones go to
    // full opacity directly, without a fade.
    for (uint32_t id : blurred_) {
        auto it = stacks_.find(id);
        if (it == stacks_.end())
            continue;
        dress(*it->second);
        for (CoverWindow* window : it->second->inUse())
            fade_->set(window->surface(), 1);
        dressed = true;
    }
    if (dressed)
        emit stacked();
}

Cover::IDs Cover::targets(std::optional<uint32_t> screen) const
{
    const IDs all = connected();
    switch (prefs_.blurScope()) {
    case BlurScope::all: return all;
    case BlurScope::own:
        if (screen && all.count(*screen))
            return {*screen};
        return all;
    case BlurScope::chosen: {
        IDs chosen;
        for (uint32_t id : prefs_.chosenScreens())
            if (all.count(id))
                chosen.insert(id);
        // A choice with no connected screen falls back to all: with 1 and 2 connected, chosen 2
        // and 5 gives 2, while chosen 5 alone gives 1 and 2.
        return chosen.empty() ? all : chosen;
    }
    }
    return all;
}

void Cover::toggle(const IDs& targets, std::optional<double> fade)
{
    // A mixed group is shown first: for targets 1 and 2 with 1 blurred, this hides 1, and the next
    // toggle blurs both. Empty targets reach show() as an empty set, not as none, so nothing is
    // blurred.
    IDs blurredTargets;
    for (uint32_t id : targets)
        if (isBlurred(id))
            blurredTargets.insert(id);
    if (blurredTargets.empty())
        show(targets, fade);
    else
        hide(blurredTargets, fade);
}
