#pragma once

#include <QString>

// Creates a data folder (and its parents) readable by its owner only.
class OwnerOnlyFolder {
public:
    // True when the folder exists afterwards. An existing folder is narrowed to
    // owner-only access as well.
    static bool make(const QString& path);
};
