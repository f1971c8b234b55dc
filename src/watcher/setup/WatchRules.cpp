/*
 * Gives each sensitivity its thresholds, listed in the order the struct declares its fields, so
 * reordering those fields changes their meaning.
 */
#include "watcher/setup/WatchRules.h"

WatchRules WatchRules::forSensitivity(WatchSensitivity sensitivity)
{
    switch (sensitivity) {
    case WatchSensitivity::maximum: return {0.05, 0.5, 12, 5, 22, 0.08, false, true};
    case WatchSensitivity::balanced: return {0.12, 0.7, 9, 4, 20, 0.10, false, true};
    case WatchSensitivity::strict: return {0.3, 1.0, 6, 3, 18, 0.12, true, false};
    }
    return {};
}
