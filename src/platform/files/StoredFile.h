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
    // end, only as a plain file of its own: never where a symbolic link, a
    // folder, a FIFO or a device stands. False when anything failed (a full
    // disk, say): the old file then stays as it was.
    static bool write(const QString& path, const QByteArray& data);

    // Writes `data` over the user's file at `path`, never over what is not a
    // plain file (a device named by the user, a link). While `keepAside` is set, an
    // existing file is first moved aside (its new path goes to `keptAs`) and
    // the flag is cleared: that file could not be read, so it is kept.
    static bool replace(const QString& path, const QByteArray& data, bool& keepAside, QString& keptAs);
};
