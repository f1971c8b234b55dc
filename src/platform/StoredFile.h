#pragma once

#include <QByteArray>
#include <QString>

// The two rules every file of the user's data follows: one that cannot be read
// is kept aside rather than written over, and a write replaces the old file
// only once all of it reached the disk, readable by its owner only.
class StoredFile {
public:
    // Renames the file to "<path>.unreadable-<yyyyMMdd-HHmmss>" (with "-2",
    // "-3"… when that is taken). The new path, or empty when it could not be moved.
    static QString moveAside(const QString& path);

    // Writes `data` to `path` through a temporary file that replaces it at the
    // end. False when anything failed (a full disk, say): the old file then
    // stays as it was.
    static bool write(const QString& path, const QByteArray& data);
};
