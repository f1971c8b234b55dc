#pragma once

#include <QString>

// Creates a data folder (and its parents) readable by its owner only.
class OwnerOnlyFolder {
public:
    // True when the folder exists afterwards. An existing folder is narrowed to
    // owner-only access as well, without adding to the owner's own rights (one
    // the owner made read-only stays so); a symbolic link to a folder is left
    // as it is, and so is its target.
    static bool make(const QString& path);
};
