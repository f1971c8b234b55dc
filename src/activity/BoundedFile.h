#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole file only when it is a regular file of a sane size, so a FIFO,
// a device or a runaway file named by the user can neither hang nor swamp the
// process.
class BoundedFile {
public:
    enum class Status {
        read,       // `data` holds the whole file
        missing,    // nothing at the path
        notRegular, // a folder, FIFO, device or socket: left alone
        failed,     // a regular file that could not be read, or too large
    };
    struct Result {
        Status status = Status::missing;
        QByteArray data;
        // Why a regular file failed, in a few words ("Permission denied").
        QString error;
    };

    static Result read(const QString& path, qint64 maxBytes);
};
