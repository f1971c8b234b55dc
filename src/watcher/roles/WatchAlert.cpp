/*
 * Decides how long a catch holds, switches the alert, adds up watched time and writes the log.
 * holds looks at one track and changes nothing. The rest share AlertState: settle sets the flag
 * that line prints, while countTime and log keep their own times there, so they can run on every
 * pass and act only when due.
 */
#include "watcher/roles/WatchAlert.h"

#include "activity/Activity.h"
#include "watcher/roles/PrintfText.h"
#include "watcher/setup/LogFile.h"
#include "watcher/tracks/WatchTrack.h"

#include <algorithm>

bool WatchAlert::holds(const WatchTrack& track, double now, double release)
{
    if (!(track.lastAlert > 0))
        return false;
    const double afterCatch = track.lastAlert + release;
    // A track seen in this very pass holds until the release ends: caught at 10 s with a release
    // of 1 s, until 11 s. If it was last seen earlier, lostAfter from that moment may end it
    // sooner.
    const double end = track.lastSeen == now ? afterCatch : std::min(track.lastSeen + lostAfter, afterCatch);
    return now < end;
}

std::optional<bool> WatchAlert::settle(AlertState& alert, bool on, double now, Activity& activity)
{
    if (on && !alert.alerting) {
        alert.alerting = true;
        alert.lookSince = now;
        activity.lookStarted();
        return true;
    }
    if (!on && alert.alerting) {
        alert.alerting = false;
        activity.lookEnded(now - alert.lookSince);
        return false;
    }
    // No value means no change, so only a switch on or off gives the caller an answer.
    return std::nullopt;
}

void WatchAlert::countTime(AlertState& alert, double now, bool youSeated, Activity& activity)
{
    // A clock that steps back adds nothing, and a long pause adds at most longestTick.
    const double tick = std::clamp(now - alert.lastTick, 0.0, longestTick);
    alert.lastTick = now;
    alert.timeWatched += tick;
    if (youSeated)
        alert.timeAtDesk += tick;
    if (now - alert.lastTimeFlush >= flushEvery) {
        activity.addTime(alert.timeWatched, alert.timeAtDesk);
        alert.timeWatched = 0;
        alert.timeAtDesk = 0;
        alert.lastTimeFlush = now;
        activity.saveIfNeeded(false);
    }
}

void WatchAlert::log(AlertState& alert, double now, const LogInputs& inputs, LogFile& log)
{
    if (now - alert.lastSummary >= summaryEvery) {
        alert.lastSummary = now;
        log.write("identity: " + (inputs.summary ? inputs.summary() : std::string()));
    }
    // A change is logged at once and restarts the interval, so the next regular line comes a full
    // lineEvery later.
    if (now - alert.lastLogLine >= lineEvery || inputs.edge) {
        alert.lastLogLine = now;
        log.write(line(alert, now, inputs));
    }
}

QString WatchAlert::line(const AlertState& alert, double now, const LogInputs& inputs)
{
    // Seated wins. The body text needs a user who is not found now but whose body was seen within
    // bodyRecent; otherwise the field is empty.
    const char* desk = inputs.youSeated ? "seated"
                       : !inputs.youFound && inputs.youBodySeen && now - *inputs.youBodySeen < bodyRecent
                           ? "you-hidden(body)"
                           : "";
    QString text = printfText("%s %d %s f%.2f(%s) %.0fms%s | ", alert.alerting ? "LOOKING" : "-",
                                     inputs.measures, desk, inputs.focal, inputs.focalSource, inputs.cost * 1000, "");
    for (size_t i = 0; i < inputs.details.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(" | ");
        text += inputs.details[i];
    }
    return text;
}
