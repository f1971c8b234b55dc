#pragma once

#include <QString>

// One camera as the settings window lists it; identified by `id`, the value
// stored in "watchCamera".
struct WatchCamera {
    QString id;
    QString name;
    bool builtIn = false;

    bool operator==(const WatchCamera&) const = default;
};
