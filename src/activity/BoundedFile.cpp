#include "activity/BoundedFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BoundedFile::Result BoundedFile::read(const QString& path, qint64 maxBytes)
{
    Result result;
    if (path.isEmpty())
        return result;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    // Devices are not even opened: opening some of them has effects.
    if (::stat(name.constData(), &info) != 0) {
        result.status = errno == ENOENT ? Status::missing : Status::failed;
        result.error = qt_error_string(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = Status::notRegular;
        return result;
    }
    // Non-blocking so that opening a FIFO without a writer returns at once; the
    // type is checked on the open descriptor, not on the path.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        result.status = errno == ENOENT ? Status::missing : Status::failed;
        result.error = qt_error_string(errno);
        return result;
    }
    if (::fstat(fd, &info) != 0) {
        result.error = qt_error_string(errno);
        ::close(fd);
        result.status = Status::failed;
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        result.status = Status::notRegular;
        return result;
    }
    result.status = Status::failed;
    const QString tooLarge = QStringLiteral("it is larger than %1 MB").arg(maxBytes / (1024 * 1024));
    if (info.st_size > maxBytes) {
        ::close(fd);
        result.error = tooLarge;
        return result;
    }
    QByteArray data;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.error = qt_error_string(errno);
            ::close(fd);
            return result;
        }
        if (got == 0)
            break;
        // The file may have grown since it was measured.
        if (data.size() + got > maxBytes) {
            ::close(fd);
            result.error = tooLarge;
            return result;
        }
        data.append(buffer, got);
    }
    ::close(fd);
    result.status = Status::read;
    result.data = std::move(data);
    return result;
}
