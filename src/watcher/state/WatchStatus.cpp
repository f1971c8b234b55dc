/*
 * Turns the camera's state into the one line of text the windows show; `detail` ends the sentence
 * while watching and after a failure, and has no effect on the other cases.
 */
#include "watcher/state/WatchStatus.h"

QString WatchStatus::text() const
{
    switch (kind) {
    case Case::watching: return QStringLiteral("Watching with the ") + detail;
    case Case::failed: return QStringLiteral("The camera didn't start: ") + detail;
    case Case::off: return QStringLiteral("Off");
    case Case::starting: return QStringLiteral("Starting the camera\u2026");
    case Case::noAccess: return QStringLiteral("Peeklid isn't allowed to use the camera");
    case Case::noCamera:
        return QStringLiteral("No camera found: connect one (a laptop's own camera is off while its lid is closed)");
    }
    return {};
}
