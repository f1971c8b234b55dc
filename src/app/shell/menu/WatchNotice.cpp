/*
 * Follows the stored watch setting and the watcher's status and turns them into a note that is
 * kept current and an alert raised at most once each time watching is turned on. Both signals lead
 * to check(), which reads setting and status afresh; start() must run first, as nothing is
 * connected before it.
 */
#include "app/shell/menu/WatchNotice.h"

#include "settings/Prefs.h"
#include "watcher/state/WatcherState.h"

WatchNotice::WatchNotice(const Prefs& prefs, const WatcherState& watcher) : prefs_(prefs), watcher_(watcher) {}

void WatchNotice::start()
{
    connect(&prefs_, &Prefs::changed, this, [this](const QString& key) {
        if (key != QLatin1String("watchOn"))
            return;
        waitingForOutcome_ = prefs_.watchOn();
        check();
    });
    connect(&watcher_, &WatcherState::statusChanged, this, &WatchNotice::check);
    waitingForOutcome_ = prefs_.watchOn();
    check();
}

QString WatchNotice::note() const { return note_; }

bool WatchNotice::troubled() const
{
    if (!prefs_.watchOn())
        return false;
    switch (watcher_.status().kind) {
    case WatchStatus::Case::noCamera:
    case WatchStatus::Case::noAccess:
    case WatchStatus::Case::failed: return true;
    case WatchStatus::Case::watching:
    case WatchStatus::Case::starting:
    case WatchStatus::Case::off: return false;
    }
    return false;
}

void WatchNotice::check()
{
    const bool trouble = troubled();
    const QString note = trouble ? QStringLiteral("Not watching: ") + watcher_.status().text() : QString();
    if (note != note_) {
        note_ = note;
        emit noteChanged();
    }
    if (!waitingForOutcome_)
        return;
    // Starting or off decides nothing, so the wait goes on: starting, then failed raises the
    // alert, while starting, then watching ends the wait silently.
    if (trouble) {
        // A failing camera is retried every few seconds: one notice is enough.
        waitingForOutcome_ = false;
        emit alert(QString::fromLatin1(title), watcher_.status().text());
    } else if (watcher_.status().kind == WatchStatus::Case::watching) {
        waitingForOutcome_ = false;
    }
}
